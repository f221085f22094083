/*
 * Checks the scan that runs over a DXF text as pairs of group code and value, and that either
 * fills a DxfScan or fails with a message. Sound files must give the header values and the groups
 * with their line numbers; faulty ones must be refused with the fault and, where the case asks for
 * it, its line. Most inputs are built by File, which wraps entity groups in a header and an
 * ENTITIES section.
 */
#include "tools/dxf/dxf_groups.h"

#include <gtest/gtest.h>

#include <string>

using namespace vekdxf;

namespace {

// A minimal sound file around the given entity groups.
std::string File(const std::string& entities) {
    return "  0\nSECTION\n  2\nHEADER\n  9\n$ACADVER\n  1\nAC1015\n  9\n$DWGCODEPAGE\n  3\nANSI_949\n  9\n$INSUNITS\n "
           "70\n1\n"
           "  0\nENDSEC\n"
           "  0\nSECTION\n  2\nENTITIES\n" +
           entities + "  0\nENDSEC\n  0\nEOF\n";
}

// Five groups on ten lines: layer HOLES, centre (5, 6), radius 2.5. The line number expected for
// the second circle further down depends on this length.
const std::string kCircle = "  0\nCIRCLE\n  8\nHOLES\n 10\n5.0\n 20\n6.0\n 40\n2.5\n";

} // namespace

TEST(ScanDxf, AcceptsASoundFileAndReadsItsHeader) {
    DxfScan scan;
    std::string error;
    const std::string text = File(kCircle); // the groups point into it
    ASSERT_TRUE(ScanDxf(text, scan, error)) << error;
    EXPECT_EQ(scan.acadVersion, "AC1015");
    EXPECT_EQ(scan.codePage, "ANSI_949");
    EXPECT_EQ(scan.insUnits, 1);
    ASSERT_GE(scan.groups.size(), 4u);
    EXPECT_EQ(scan.groups[0].code, 0);
    EXPECT_EQ(scan.groups[0].value, "SECTION");
    EXPECT_EQ(scan.groups[0].line, 1);
    EXPECT_EQ(scan.groups[1].line, 3);
}

TEST(ScanDxf, ReadsCrLfLinesBlanksAfterEofAndAByteOrderMark) {
    std::string text = "\xEF\xBB\xBF" + File(kCircle) + "\n\n";
    std::string crlf;
    for (char c : text) {
        // Every line feed becomes CR LF, including those of the blank lines after EOF; the byte
        // order mark stays in front.
        crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    }
    DxfScan scan;
    std::string error;
    EXPECT_TRUE(ScanDxf(crlf, scan, error)) << error;
}

TEST(ScanDxf, RejectsWhatTheLibraryWouldMisreadWithTheLine) {
    // A bad value is reported at the value's line, 6 in these samples, and a bad or lone group
    // code at its own line, 5. The last case is one character over the length limit. The cases
    // built with File leave the line out and check only the entity's fault.
    const struct {
        std::string text, error;
    } cases[] = {
        {"", "the file is empty"},
        {"\n  \r\n", "the file is empty"},
        {"AutoCAD Binary DXF\r\n\x1a", "binary DXF is not supported"},
        {"hello\nworld\n", "line 1: group code \"hello\" is not a number"},
        {"  0\nSECTION\n  2\nENTITIES\n 10\n1,5\n", "line 6: value \"1,5\" of group 10 is not a number"},
        {"  0\nSECTION\n  2\nENTITIES\n 62\nred\n", "line 6: value \"red\" of group 62 is not an integer"},
        {"  0\nSECTION\n  2\nENTITIES\n 10\nnan\n", "line 6: value \"nan\" of group 10 is not a number"},
        {"  0\nSECTION\n  2\nENTITIES\n5000\nx\n", "line 5: group code 5000 does not exist"},
        {"  0\nSECTION\n  2\nENTITIES\n  0\n", "line 5: group code 0 without a value"},
        {"  0\nSECTION\n  2\nENTITIES\n  0\nENDSEC\n", "the file ends without EOF"},
        {"  0\nSECTION\n  2\nENTITIES\n" + kCircle, "the file ends inside section ENTITIES"},
        {"  0\nSECTION\n  2\nENTITIES\n  0\nEOF\n", "line 5: \"EOF\" inside section ENTITIES (ENDSEC missing)"},
        {"  0\nSECTION\n  0\nENDSEC\n", "line 1: SECTION without its name"},
        {"  8\nHOLES\n  0\nEOF\n", "line 1: group 8 outside any section"},
        {"  0\nLINE\n  0\nEOF\n", "line 1: \"LINE\" outside any section"},
        {File("  0\nCIRCLE\n  8\nHOLES\n 10\n5.0\n 20\n6.0\n"), "CIRCLE without its centre and radius"},
        {File("  0\nCIRCLE\n 10\n5.0\n 20\n6.0\n 40\n0\n"), "CIRCLE with radius 0.000000, which is not positive"},
        {File("  0\nARC\n 10\n5.0\n 20\n6.0\n 40\n1\n 50\n0\n"), "ARC without its centre, radius and angles"},
        {File("  0\nLINE\n 10\n5.0\n 20\n6.0\n"), "LINE without its start and end point"},
        {"  0\nSECTION\n  2\nX\n  1\n" + std::string(kMaxDxfLineLength + 1, 'a') + "\n", "line 6: longer than"},
    };
    for (const auto& c : cases) {
        // A fresh scan for each case keeps groups of the previous one out of the result.
        DxfScan scan;
        std::string error;
        EXPECT_FALSE(ScanDxf(c.text, scan, error)) << c.error;
        EXPECT_NE(error.find(c.error), std::string::npos) << "got: " << error << "\nwanted: " << c.error;
        EXPECT_EQ(error.find('\n'), std::string::npos) << "one line: " << error;
    }
}

TEST(ScanDxf, NamesTheEntityLineOfAFaultyCircle) {
    DxfScan scan;
    std::string error;
    const std::string text = File(kCircle + "  0\nCIRCLE\n 10\n1\n 20\n1\n");
    ASSERT_FALSE(ScanDxf(text, scan, error));
    // Header 18 lines, section start 4, first circle 10: the second circle's code line is 33.
    EXPECT_EQ(error.rfind("line 33: CIRCLE", 0), 0u) << error;
}

TEST(ScanDxf, AllowsCommentsAndPlusSigns) {
    DxfScan scan;
    std::string error;
    // Group 999 is a comment and may stand before the first section, where group 8 is refused. The
    // numbers "+5", ".5" and "1e1" (10) are all valid.
    EXPECT_TRUE(ScanDxf("999\nmade by hand\n" + File("  0\nCIRCLE\n 10\n+5\n 20\n.5\n 40\n1e1\n"), scan, error))
        << error;
}
