// Depth profiles exported as text by Cameca IMS (".dp_ascii") and Atomika
// (".dp_atomika") instruments: a header, then one element block per species
// (a count line, a line not used, rows of time and count rate); and sectioned
// Cameca exports (".dp_rpc_asc", ".dp_asc").
#pragma once

#include "platform/Reporter.h"
#include <string>

class CCamecaASCIIFile {
public:
    explicit CCamecaASCIIFile(qx::IReporter& reporter) : m_reporter(reporter) {}
    virtual ~CCamecaASCIIFile() = default;

    // Mode 0 Cameca IMS, 1 sectioned Cameca profiles, 2 Atomika; source +
    // ".vms"; 1 when written.
    int Convert(const std::string& path, int mode);
    // The parsers: 1 after writing `output`; 0 with what was wrong where in
    // `why`, when given.
    int ReadIMSProfile(const std::string& text, const std::string& output, std::string* why = nullptr);
    int ReadAtomikaProfile(const std::string& text, const std::string& output, std::string* why = nullptr);
    // Sectioned profiles ("*** " headings; CamecaASCIIFileSectioned.cpp).
    int ReadSectionedProfile(const std::string& text, const std::string& output, std::string* why = nullptr);

private:
    qx::IReporter& m_reporter;  // tells and asks the person
};
