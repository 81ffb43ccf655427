/*
 * Loads small tables in several text formats through the CElementLib loaders and checks which
 * lines become entries. Usually a test writes a file into a TempDir, loads it and compares
 * Summary(), which gives one string per entry in load order. The tables mix good lines with
 * malformed ones, so a row absent from the expected list matters as much as one that is present.
 * Loading adds to the entries a library already holds, which is why a separate result needs a new
 * CElementLib. A loader returns 1 for a file it has read, even if no entry came of it, and 0 for a
 * missing one.
 */
#include "ElementTestSupport.h"
#include "elements/ElementLib.h"
#include "platform/StringUtil.h"
#include "platform/headless/HeadlessDesktop.h"

#include <gtest/gtest.h>

namespace {

using eltest::TempDir;

// name | kind | energy | rsf | source | misc
std::vector<std::string> Summary(const CElementLib& lib)
{
    // The %g format keeps six significant digits and drops trailing zeros, so a factor written 1.0
    // is expected as 1. Element and transition are not part of the row; where their split matters,
    // a test checks those fields directly.
    std::vector<std::string> rows;
    for (const CElLibEntry& e : lib.m_entries)
        rows.push_back(qx::Format("%s|%d|%g|%g|%s|%s", e.m_name.c_str(), e.m_kind, e.m_energy, e.m_rsf,
                                  e.m_source.c_str(), e.m_misc.c_str()));
    return rows;
}

using Rows = std::vector<std::string>;

TEST(ImportedTables, ColumnTableTakesKindAndSourceFromThePath)
{
    TempDir dir;
    // The factor is the last column, after six numbers that do not reach the summary. They must
    // still be numeric: the oxygen line is dropped for the x among them. The silver line has its
    // 5/2 outside the quoted 3d, and both parts are joined into one transition.
    const std::string lines = "\"C\" \"1s\" 284.6 1 2 3 4 5 6 0.25\n"
                              "\"Ag\" \"3d\" 5/2\" 368.2 1 2 3 4 5 6 5.2\n"
                              "a line that fits neither reading\n"
                              "\"O\" \"1s\" 531 1 2 x 4 5 6 0.7\n";
    CElementLib lib;
    EXPECT_EQ(lib.LoadColumnTable(dir.Write("AES_Al.txt", lines)), 1);
    EXPECT_EQ(Summary(lib), (Rows{"C 1s|1|284.6|0.25|Al|", "Ag 3d 5/2|1|368.2|5.2|Al|"}));
    EXPECT_EQ(lib.m_entries[1].m_transition, "3d 5/2");
    EXPECT_EQ(lib.m_entries[1].m_element, "Ag");

    // Here the source is taken from the file name, and without AES in the path the kind is 0.
    CElementLib xps;
    xps.LoadColumnTable(dir.Write("xps/Mg_table.txt", lines));
    EXPECT_EQ(xps.m_entries.at(0).m_kind, 0);
    EXPECT_EQ(xps.m_entries.at(0).m_source, "Mg");
    CElementLib any;
    any.LoadColumnTable(dir.Write("table.txt", lines));
    EXPECT_EQ(any.m_entries.at(0).m_source, "Any");
}

TEST(ImportedTables, SimpleTableAndDoubletDefinitions)
{
    TempDir dir;
    CElementLib lib;
    // This loader fills entries from a simple table and, further down, attaches doublet
    // definitions to entries already loaded. In the simple table an element repeated before the
    // transition is removed (C1s gives 1s), and an aes line gets kind 1 and source Any. The lines
    // with element 0, with two words and with energy abc are skipped, and reading goes on after
    // them.
    EXPECT_EQ(lib.LoadDoubletDefinitions(dir.Write("simple.txt", "C C1s 284.6 0.278 XPS\n"
                                                                 "O OKLL 510 0.4 aes\n"
                                                                 "0 x 1 1 XPS\n"
                                                                 "Si 2p\n"
                                                                 "Fe 2p3 abc 1 XPS\n"
                                                                 "Si Si2p 99.3 0.27 XPS\n"
                                                                 "Au 4f7/2 84 4.95 XPS\n")),
              1);
    EXPECT_EQ(Summary(lib), (Rows{"C 1s|0|284.6|0.278|XPS|", "O KLL|1|510|0.4|Any|", "Si 2p|0|99.3|0.27|XPS|",
                                  "Au 4f7/2|0|84|4.95|XPS|"}));

    // Matching ignores case: the definition says "si 2p" while the entry now holds Si and 2P.
    lib.m_entries[2].m_transition = "2P";
    EXPECT_EQ(lib.LoadDoubletDefinitions(dir.Write("my_doublet_definitions.txt",
                                                   "si 2p doublet(0.6,0.5,1)\n"
                                                   "C 1s satellite(5)\n"
                                                   "Fe 2p\n"
                                                   "Au 4f7/2 doublet(3.7,0.75,1)\n")),
              1);
    EXPECT_EQ(lib.m_entries.size(), 4u) << "definitions add no entry";
    EXPECT_EQ(lib.m_entries[2].m_misc, "doublet(0.6,0.5,1)");
    // The satellite line names an existing entry but is not a doublet, so nothing is attached.
    EXPECT_EQ(lib.m_entries[0].m_misc, "");
    EXPECT_EQ(lib.m_entries[3].m_misc, "") << "the line with two words ended the file";
}

TEST(ImportedTables, RbdTableReadTwiceGivesBothSources)
{
    TempDir dir;
    // A usable line has nine words: element, transition, energy, four that are passed over, a
    // doublet or filler, and the factor. The filler e leaves misc empty, as for O 1s. A
    // non-numeric energy (C 1s) or a short line (N 1s) costs just that line.
    const std::string path = dir.Write("rbd.txt", "Si 2p 99.3 a b c d doublet(0.6,0.5,1) 0.27\n"
                                                  "C 1s x a b c d e 1\n"
                                                  "O 1s 531 a b c d e 0.66\n"
                                                  "N 1s 400 short\n");
    CElementLib lib;
    EXPECT_EQ(lib.LoadSourceTable(path, "Al"), 1);
    // The source comes from the argument, not the file, so the second pass appends the same lines
    // again under Mg instead of treating them as duplicates.
    EXPECT_EQ(lib.LoadSourceTable(path, "Mg"), 1);
    EXPECT_EQ(Summary(lib), (Rows{"Si 2p|0|99.3|0.27|Al|doublet(0.6,0.5,1)", "O 1s|0|531|0.66|Al|",
                                  "Si 2p|0|99.3|0.27|Mg|doublet(0.6,0.5,1)", "O 1s|0|531|0.66|Mg|"}));
}

TEST(ImportedTables, JeolAugerTable)
{
    TempDir dir;
    CElementLib lib;
    // The header runs up to the first blank line, and one holding just spaces counts as blank.
    // Each data line gives two energies and the entry takes their midpoint: (270 + 274) / 2 = 272
    // for carbon. The $SOURCE number becomes S(10), and int is appended to the names.
    EXPECT_EQ(lib.LoadSpectrumKindTable(dir.Write("jeol.txt", "$SOURCE 10\n"
                                                              "$SPC_KIND int\n"
                                                              "any other header line\n"
                                                              "   \n"
                                                              "CKLL 270 274 0.5\n"
                                                              "FeLMM 700 706 0.3\n"
                                                              "Au 2020 2026 0.1\n"
                                                              "no numbers here\n")),
              1);
    EXPECT_EQ(Summary(lib), (Rows{"C KLL int|1|272|0.5|S(10)|", "Fe LMM int|1|703|0.3|S(10)|",
                                  "Au   int|1|2023|0.1|S(10)|"}));
    // A name without a transition gets a single blank instead of an empty string. With the
    // separators on both sides, that makes the three spaces in "Au   int".
    EXPECT_EQ(lib.m_entries[2].m_transition, " ");

    CElementLib dif;
    dif.LoadSpectrumKindTable(dir.Write("dif.txt", "$SOURCE 5.5\n$SPC_KIND dif\n\nOKLL 500 510 1\n"));
    // The source number is cut to a whole one, 5.5 to S(5), and dif, unlike int, adds nothing to
    // the name.
    EXPECT_EQ(Summary(dif), (Rows{"O KLL|1|505|1|S(5)|"}));

    CElementLib none;
    // Without a numeric source no data line is taken, yet the call still returns 1.
    EXPECT_EQ(none.LoadSpectrumKindTable(dir.Write("nosource.txt", "$SOURCE keV\n\nOKLL 500 510 1\n")), 1);
    EXPECT_TRUE(none.m_entries.empty());
    EXPECT_EQ(none.LoadSpectrumKindTable(dir.Write("header.txt", "$SOURCE 3\n")), 1);
    EXPECT_TRUE(none.m_entries.empty());
}

TEST(ImportedTables, JeolXpsTableByPass)
{
    TempDir dir;
    // The element blocks differ on purpose: only the first is followed by a blank line, silicon
    // has no Auger section, and oxygen lists its Auger section before its photo peaks. The star in
    // 1s* does not reach the name, and the Chemical Shift line gives no entry.
    const std::string path = dir.Write("jeol_xps.csv",
                                       "JEOL table\n"
                                       "Atomic Number,Name,Symbol\n"
                                       "6, Carbon, C\n"
                                       "Photo Peak, Region, BE, RSF Mg, RSF Al\n"
                                       "Photo Peak, 1s*, 284.6, 0.296, 0.314\n"
                                       "Photo Peak, 2s, 18, 0.01, 0.012\n"
                                       "Chemical Shift, x, 1, 2, 3\n"
                                       "Auger Peak, Peak KE\n"
                                       "Auger Peak, KLL, 263\n"
                                       "\n"
                                       "Atomic Number,Name,Symbol\n"
                                       "14, Silicon, Si\n"
                                       "Photo Peak, Region, BE, RSF Mg, RSF Al\n"
                                       "Photo Peak, 2p, 99.3, 0.27, 0.328\n"
                                       "Atomic Number,Name,Symbol\n"
                                       "8, Oxygen, O\n"
                                       "Auger Peak, Peak KE\n"
                                       "Auger Peak, KLL, 510\n"
                                       "Photo Peak, Region, BE, RSF Mg, RSF Al\n"
                                       "Photo Peak, 1s, 531, 0.66, 0.733\n");
    CElementLib al;
    // The source argument also picks the factor column: C 1s gets 0.314 for Al and 0.296 for Mg.
    EXPECT_EQ(al.LoadPeakTable(path, "Al"), 1);
    EXPECT_EQ(Summary(al), (Rows{"C 1s|0|284.6|0.314|Al|", "C 2s|0|18|0.012|Al|", "Si 2p|0|99.3|0.328|Al|",
                                 "O 1s|0|531|0.733|Al|"}));
    CElementLib mg;
    mg.LoadPeakTable(path, "Mg");
    EXPECT_EQ(Summary(mg), (Rows{"C 1s|0|284.6|0.296|Mg|", "C 2s|0|18|0.01|Mg|", "Si 2p|0|99.3|0.27|Mg|",
                                 "O 1s|0|531|0.66|Mg|"}));
    CElementLib aes;
    // AES selects the Auger sections instead. They list only a kinetic energy, so the factor is 1
    // and the source Any.
    aes.LoadPeakTable(path, "AES");
    EXPECT_EQ(Summary(aes), (Rows{"C KLL|1|263|1|Any|", "O KLL|1|510|1|Any|"}))
        << "silicon has no Auger section: oxygen's stays oxygen's";

    CElementLib empty;
    EXPECT_EQ(empty.LoadPeakTable(dir.Write("nothing.csv", "no element blocks\n"), "Al"), 1);
    EXPECT_TRUE(empty.m_entries.empty());
}

TEST(ImportedTables, SensitivitySetsByLayout)
{
    TempDir dir;
    // Three layouts are mixed. Lines starting with a number name their set in the word before XPS
    // or AES; those starting with "a b c" either name it there too (Fe) or have no set word at all
    // (Si). The word after the transition is E for a plain line, while another one, such as sat,
    // joins the name.
    const std::string path = dir.Write("avantage.txt", "1 C 1s E ALSCOF XPS 284.6 0 0 1.0\n"
                                                       "2 C KLL E ALSCOF AES 263 0 0 0.5\n"
                                                       "3 O 1s sat ALSCOF XPS 540 0 0 0.1\n"
                                                       "4 N 1s E MGSCOF XPS 400 0 0 1.8\n"
                                                       "a b c Fe 2p3/2 E ALWAGNER XPS 707 x y 2.9\n"
                                                       "a b c Si 2p E XPS 99.3 x y 0.9\n"
                                                       "1 C 1s E ALSCOF XPS 284.6 0 0 1.0\n"
                                                       "5 Na 1s E ALSCOF XPS x 0 0 1.0\n");
    CElementLib lib;
    EXPECT_EQ(lib.LoadSensitivityTable(path, "ALSCOF"), 1);
    EXPECT_EQ(Summary(lib), (Rows{"C 1s|0|284.6|1|Al|", "C KLL|1|263|0.5|Any|", "O 1s sat|0|540|0.1|Al|"}))
        << "a repeated line adds one entry";
    EXPECT_EQ(lib.LoadSensitivityTable(path, "ALSCOF"), 1);
    EXPECT_EQ(lib.m_entries.size(), 3u) << "the same set again adds nothing";

    CElementLib wagner;
    wagner.LoadSensitivityTable(path, "ALWAGNER");
    EXPECT_EQ(Summary(wagner), (Rows{"Fe 2p3/2|0|707|2.9|Al|"}));
    CElementLib thermo;
    thermo.LoadSensitivityTable(path, "ALTHERMO1");
    EXPECT_EQ(Summary(thermo), (Rows{"Si 2p|0|99.3|0.9|Al|"})) << "layout C takes the set from its name";
    CElementLib augqnt;
    augqnt.LoadSensitivityTable(path, "AUGQNT");
    // The Auger line in the file belongs to ALSCOF, so asking for this set does not find it.
    EXPECT_TRUE(augqnt.m_entries.empty());

    // With a header line, fields are found by column title, and the source reads KA1486 where the
    // layouts above gave Al for the same set. The MGSCOF line is left out because another set was
    // asked for.
    const std::string header_path = dir.Write("columns.txt",
                                              "Peak\tPosition\tSensitivity\tLibrary\tNote\tx\ty\t\n"
                                              "C 1s\t284.6\t1.0\tALSCOF\tsome note words\tq\tr\t\n"
                                              "O 1s\t531\t2.9\tMGSCOF\tsome note words\tq\tr\t\n"
                                              "C KLL\t263\t0.5\tALSCOF\tan aes note\tq\tr\t\n");
    CElementLib columns;
    columns.LoadSensitivityTable(header_path, "ALSCOF");
    EXPECT_EQ(Summary(columns), (Rows{"C 1s|0|284.6|1|KA1486|"}))
        << "a data line whose seventh word is aes is read by position and rejected";
}

TEST(ImportedTables, PhiTablesGiveEachLineForBothSources)
{
    TempDir dir;
    CElementLib single;
    // The first number after the energy is the factor, so C1s gets the area 0.314 and not the
    // height 0.2; a line without a height is still accepted. The file is gone through once per
    // source, which puts all Al entries before all PHI1486 ones.
    EXPECT_EQ(single.LoadPhiTable(dir.Write("phi.txt", "Element Transition Peak Area Height\n"
                                                       "C1s 284.8 0.314 0.2\n"
                                                       "Fe2p3/2 707.0 2.957\n"
                                                       "xx not a line\n")),
              1);
    EXPECT_EQ(Summary(single), (Rows{"C1s|0|284.8|0.314|Al|", "Fe2p3/2|0|707|2.957|Al|", "C1s|0|284.8|0.314|PHI1486|",
                                     "Fe2p3/2|0|707|2.957|PHI1486|"}));
    // The entry name stays joined as in the file, but element and transition are still separated.
    EXPECT_EQ(single.m_entries[1].m_element, "Fe");
    EXPECT_EQ(single.m_entries[1].m_transition, "2p3/2");

    std::string hard = "Relative sensitivity factors for Hard X-ray\nElement\n";
    // In this form an entry spans ten lines: name, energy, factor and seven more values. Text
    // between entries is skipped, and a factor line may carry trailing words, so " 5.2 rest" reads
    // as 5.2.
    hard += "Si2p\n99.3\n0.368\n1\n2\n3\n4\n5\n6\n7\n";
    hard += "header text between entries\nAu4f7/2\n84.0\n 5.2 rest\n1\n2\n3\n4\n5\n6\n7\n";
    hard += "Cu2p3/2\n932.7\n";  // breaks off: the pass ends, the entries read stay
    CElementLib multi;
    EXPECT_EQ(multi.LoadPhiTable(dir.Write("hard.txt", hard)), 1);
    EXPECT_EQ(Summary(multi), (Rows{"Si2p|0|99.3|0.368|Cr|", "Au4f7/2|0|84|5.2|Cr|", "Si2p|0|99.3|0.368|PHI5414|",
                                    "Au4f7/2|0|84|5.2|PHI5414|"}));
}

TEST(ImportedTables, SplitLineName)
{
    // The result is the atomic number, 0 when the text splits but the symbol is unknown (Xx), and
    // -1 when it does not split. In the last case the whole text becomes the element and the
    // transition is one blank. A transition ends at the next space, so the 707.0 after Fe2p3/2 is
    // ignored.
    const struct {
        const char* text;
        int z;
        const char* element;
        const char* transition;
    } cases[] = {
        {"C1s", 6, "C", "1s"},
        {"Fe2p3/2 707.0", 26, "Fe", "2p3/2"},
        {"Na KLL", 11, "Na", "KLL"},
        {"O_KLL", 8, "O", "KLL"},
        {"Fe LMM", 26, "Fe", "LMM"},
        {"Xx1s", 0, "Xx", "1s"},
        {"C KLL", -1, "C KLL", " "},
        {"AB", -1, "AB", " "},
        {"Na KL", -1, "Na KL", " "},
    };
    for (const auto& c : cases) {
        std::string element, transition;
        EXPECT_EQ(CElementLib::SplitLineName(c.text, element, transition), c.z) << c.text;
        EXPECT_EQ(element, c.element) << c.text;
        EXPECT_EQ(transition, c.transition) << c.text;
    }
}

TEST(ImportedTables, LoadersReportMissingFilesAsFailures)
{
    TempDir dir;
    qx::CHeadlessDesktopScope desktop;
    const std::string missing = dir.Path("missing.txt");
    // One library serves all the calls, since a missing file is expected to return 0 whichever
    // loader is asked.
    CElementLib lib;
    EXPECT_EQ(lib.LoadColumnTable(missing), 0);
    EXPECT_EQ(lib.LoadDoubletDefinitions(missing), 0);
    EXPECT_EQ(lib.LoadSourceTable(missing, "Al"), 0);
    EXPECT_EQ(lib.LoadSpectrumKindTable(missing), 0);
    EXPECT_EQ(lib.LoadPeakTable(missing, "Al"), 0);
    EXPECT_EQ(lib.LoadSensitivityTable(missing, "ALSCOF"), 0);
    EXPECT_EQ(lib.LoadPhiTable(missing), 0);
    EXPECT_EQ(lib.LoadPhiTable(""), 0);
    EXPECT_TRUE(desktop->Messages().empty());

    // An over-long line ends a table quietly, as its end would.
    CElementLib cut;
    // The carbon line before the 2000-character one is kept, the oxygen line after it is never
    // reached, and the result is still 1.
    EXPECT_EQ(cut.LoadDoubletDefinitions(dir.Write("long.txt", "C C1s 284.6 0.278 XPS\n" + std::string(2000, 'x') +
                                                                   "\nO O1s 531 0.7 XPS\n")),
              1);
    EXPECT_EQ(cut.m_entries.size(), 1u);
    EXPECT_TRUE(desktop->Messages().empty());
}

}  // namespace
