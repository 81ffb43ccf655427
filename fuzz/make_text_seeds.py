#!/usr/bin/env python3
"""Seeds of the input-filter fuzz target for the region, beamline, table and
sectioned text formats: one small valid file of each, and a few corrupt ones
(counts beyond the file, missing sections)."""
import os

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "seeds", "InputFilter")


def summary(points="3"):
    t = ";v2.01\nrun\nSummary\ns\n1\ns\ns\ns\ns\n2\ns\ns\nPhiDescr\ns\ns\ns\ns\ns\ns\n1486.6\ns\ns\n"
    for r in range(2):
        t += "RgnInfo\n%s\n2\n100\ns\n20\ns\n1200\n1199\n1198\nd\n1\n2\n3\n" % points
    return t


SEEDS = {
    "summary.txt": summary(),
    "summary-huge-count.txt": summary("2000000000"),
    "region-v122.txt": "[Info]\nNumber of Regions=1\nVersion=1.2.2\n[Region 1]\nRegion Name=C\nLow Energy=280\n"
    "Energy Step=1\nStep Time=100\nDimension 1 size=2\nDimension 1 scale=1 2\n[Data 1]\n1 5\n2 6\n",
    "region-v131.txt": "[Info]\nNumber of Regions=1\nVersion=1.3.1\n[Region 1]\nEnergy Scale=Binding\n"
    "Dimension 1 size=2\nDimension 1 scale=1 2\nDimension 2 size=2\nDimension 2 scale=0 1\n[Data 1]\n1 5 6\n2 7 8\n",
    "sweep.txt": "SES Wrapper Version=2.3.2\nNumber of Sweeps=1\nNumber of Data Points=2\n[DATA 1]\n1 2\n2 3\n"
    "[DATA 2]\n1 4\n2 5\n",
    "infrared.txt": "PE IR\n#HDR\na\nb\nc\nX\nY\nd\ne\n4000\n-2\n2\n#DATA\n4000 1\n3998 2\n",
    "catcher.txt": "; VERSION: CATCHER_V1\n; PVNAME\n; SCAN Data:\ns\n4xps:energyCalcRBV.C\ns\ns\n"
    + "".join("%d %g 3 4 5 6 7 8 9 10 11 12 13 14 15\n" % (i, 280 + 0.1 * i) for i in range(3)),
    "mda.txt": "# MDA File Version = 1\nPV: name\n# Column Descriptions:\n# 1 i\n# 2 4idc1:Triax:1:M:pos\n# 3 d\n\n"
    "# 1-D Scan Values\n1 200 5\n2 200.5 6\n",
    "dataset.txt": "Dataset: x: 3 (Au)\nDwell Time (s) 0.1\nNumber of sweeps 2\nt\n1100 386.6 1 0.9\n1101 385.6 2 0.9\n",
    "five-column.txt": "Spectra ASCII data for data set...\nt\n1100 386.6 5 2 0.9\n1101 385.6 6 3 0.9\n",
    "region-export.txt": "Region\tCAE\tCRR\tDivide by Ten\n1\t2\t3\t1200\t0\t-1\t7\t0.2\tFRR\t20\tHigh\ttrue\tC\t14\t15\t16\t2\n"
    "a\nb\nc\n1200 5\n1199 6\n",
    "image-stack_info.txt": "ImageNum_ STV_ MOBJ_ Mesh_\n1 100\n2 101\n",
    "sections.csv": "KEY, VALUE\nSECTION, SpectralRegion Scalars 1\nElement, C1s\nPassEnergy, 20\nAcqTime, 0.1\n"
    "EVPerStep, 0.1\nAcqLower, 280\nAcqUpper, 290\nNoDataPts, 2\nSECTION, Data\nIntensity,1,2\n",
    "easyview.txt": "Software version EasyView\n\"Channel count\" 2\n[Scan Data]\nT\tC\t\"Mass 2\"\t\"Mass 4\"\tX\n"
    "\"01/02/2010 00:01:00\"\t1\t5\t6\t7\n",
    "eclipse.txt": "Eclipse Standard Data Transfer Format\nF 'a' contains 1 data sets\nName (Spectrum): a\nANALYSER:\n"
    "SOURCE:\nEnergy: 1486.6\nSIGNAL:\nOrdinate  data: 2\nSOURCE:\n1\n2\n",
}

if __name__ == "__main__":
    os.makedirs(OUT, exist_ok=True)
    for name, text in SEEDS.items():
        with open(os.path.join(OUT, name), "w", newline="") as f:
            f.write(text)
