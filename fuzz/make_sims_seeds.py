#!/usr/bin/env python3
"""Writes the seeds of the SIMS fuzz target into fuzz/seeds/Sims: small
IonToF and ToF SIMS list files, a cut record, and ToF spectrum texts."""
import os
import struct

here = os.path.join(os.path.dirname(os.path.abspath(__file__)), "seeds", "Sims")
os.makedirs(here, exist_ok=True)


def put(name, data):
    with open(os.path.join(here, name), "wb") as f:
        f.write(data)


grd = b"".join(struct.pack("<5I", s % 9, 0, s % 4, (s // 4) % 4, 1 + (s * 7) % 30) for s in range(60))
put("grd_4x4", grd)
put("grd_cut", grd[:-7])
put("grd_extremes", struct.pack("<5I", 0xFFFFFFFF, 0, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF) + grd[:40])
words = [0 if i % 5 == 0 else (i * 13) % 40 + 1 for i in range(300)] + [2000000, -1]
header = b"Kore\n#cmline0=SIMS Map (vs 1.00): Raster code 4\n#cmline1=Cycles per pixel 2, Frames requested 1\n[DATA]\n"
put("lst_code4", header + struct.pack("<%di" % len(words), *words))
put("lst_code10", header.replace(b"code 4", b"code 10") + struct.pack("<%di" % len(words), *words)[:-2])
put("lst_no_data_line", b"#cmline0=SIMS Map (vs 1.00): Raster code 2\n" + bytes(40))
put("trf_bin_mass_counts", "".join("%d, %g, %d\n" % (i, 0.0001 * i * i + 1, (i * 37) % 11) for i in range(0, 1200, 3)).encode())
put("trf_bin_counts_space", b"title\n" + "".join("%d %d\n" % (i, i % 7) for i in range(1, 400)).encode())
put("mass_text", b"mass, counts\n" + "".join("%g , %d\n" % (1 + 0.01 * i, i % 5) for i in range(300)).encode())
header = bytearray(512)
header[0] = 0x80
header[3] = 16
struct.pack_into("<i", header, 4, 4)
struct.pack_into("<dd", header, 8, 4000.0, 400.0)
struct.pack_into("<i", header, 24, 2)
header[28], header[29] = 1, 2
sub = bytearray(32)
struct.pack_into("<ffxxxxi", sub, 4, 1.0, 2.0, 4)
put("spc_map_x", bytes(header) + struct.pack("<4f", 1, 2, 3, 4) + (bytes(sub) + struct.pack("<4i", 65536, 2, 3, 4)) * 2)
put("spc_time", struct.pack("<di3H", 0.1, 3, 1, 2, 65535))
put("table_white_space", b"Channel Mass Counts\n0 0.5 10\n1 0.6 11\n2 0.7 12\n3 0.8 13\n")
put("table_two_columns", b"average_mass intensity\nx\n1,5 10,5\n2,5 11\n")
put("hiden_profile", b"2\nexport\nDate, 03/04/99 , Time, 10:20:30\nInstrument,MS1,x\nScans, 2\nt\n1,2,3,4,28,28,1,100\n"
    b"1,2,3,4,32,32,1,50\n\"Data\", 2\nCycle,Time,O2,N2,\n1, 0:0, 2000000, 5, 7,\n2, 0:0, 4000000, 6, 8,\n")
put("cameca_ims", b"CAMECA IMS 6f\nSample A\nMC: MEASUREMENT CONDITIONS\nSi | silicon | x | wt 1.0 s | ct 2.0 s |\n\n"
    b"16O | oxygen | x | wt 1.0 s | ct 0.5 s |\nAP: ANALYTICAL PARAMETERS\nprimary O2+\nELEMENT Si\n3\ntime rate\n"
    b"2.0 10\n4.0 11 extra\n6.0 12\nELEMENT 16O\n2\ntime rate\n5.5 100\n7.5 200\n")
put("atomika", b"ATOMIKA DEPTH PROFILE\nline two\nconditions\nELEMENT B\n2\nmin rate\n0.1 3\n0.2 4\nELEMENT 11B\n2\n"
    b"min rate\n0.25 5\n0.35 6\n")
xyt = bytearray(4656)
struct.pack_into("<i", xyt, 0, 1034)
struct.pack_into("<i", xyt, 128, 4)
xyt[180] = 1
put("xyt_events", bytes(xyt) + b"".join(struct.pack("<3i", 2, p, p + 3) for p in range(16)))
put("pak", b"Mass/Time: 1\nHeaderSize: 0\nEOFH\n3\n5 6\n7\n")
velk = (b"Mode FRR\n[Ag 3d] run // Sample 2\nc\n1200\n1190\n1486.6\n0\n20\nc\n2\n50\nx\nx\nx\n\n\n\n\n\n3\n"
        b"1200 5\n1195 6\n1190 7\n")
put("velk_spc", velk)
put("velk_huge_count", velk.replace(b"\n3\n1200", b"\n2000000000\n1200"))
put("cameca_sectioned", b"*** ACQUISITION PARAMETERS\nx\n# of data point/species 2\nSputtering for waiting time : No\n"
    b"Reference signal : Yes\nTotal sputtering time (s) 4\n\n*** MEASUREMENT CONDITIONS\na\nb\nc\n"
    b"Si | silicon | x | y | 0.5 | 0.5 | 1 |\n16O | oxygen | x | y | 0.5 | 0.5 | 2 |\n\n"
    b"*** REFERENCE SIGNAL RESULTS\n1\n2\n3\n4\nIntensity (c/s) 100\n*** DATA START\n1\n2\n3\n4\n0 5 1 6\n3 7 4 8\n")
# SAI ".xtspc": 12 header words (word 10: pixel count), 16-byte pixel
# entries (int64 offset, int64 length), 6-byte records (int32 bin, uint16 count).
records = [struct.pack("<iH", (7 * i) % 50, 1 + i % 3) for i in range(12)]
table = b"".join(struct.pack("<qq", 48 + 32 + 36 * p, 36 + p) for p in range(2))
put("xtspc_two_pixels", struct.pack("<i3f5if2i", 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0) + table + b"".join(records) + b"\0")
put("xtspc_cut", struct.pack("<i3f5if2i", 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0) + table + b"".join(records)[:40])
