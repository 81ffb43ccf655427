// The VAMAS files one conversion writes.
#include "vamas/ConversionOutputs.h"

namespace {

// One per thread, so conversions running on different threads do not see each other's record.
thread_local CConversionOutputs* g_active = nullptr;

std::string NamePart(const std::string& path)
{
    // Both separators count on every platform: "a/b\c.vms" gives "c.vms".
    const std::size_t sep = path.find_last_of("/\\");
    return sep == std::string::npos ? path : path.substr(sep + 1);
}

}  // namespace

CConversionOutputs::CConversionOutputs(const std::string& input)
    : m_input(input), m_source("converted from " + NamePart(input)), m_outer(g_active)
{
    // The initialiser list has already saved the previous record in m_outer, so conversions can
    // nest and the innermost one is active.
    g_active = this;
}

CConversionOutputs::~CConversionOutputs()
{
    // Records must end in the reverse order of their creation and on the same thread, as scoped
    // objects do; otherwise this would restore the wrong one.
    g_active = m_outer;
}

CConversionOutputs* CConversionOutputs::Active()
{
    return g_active;
}

bool CConversionOutputs::TellReason(const std::string& reason)
{
    if (g_active == nullptr)
        return false;
    g_active->m_reason = reason;
    return true;
}

bool CConversionOutputs::TellNote(const std::string& note)
{
    if (g_active == nullptr)
        return false;
    g_active->m_notes.push_back(NamePart(g_active->m_input) + ": " + note);
    return true;
}

bool CConversionOutputs::Wrote(const std::string& path) const
{
    // Compares the path taken, not the one asked for, and as plain text: "./a.vms" and "a.vms"
    // differ.
    for (const Written& w : m_written)
        if (w.actual == path)
            return true;
    return false;
}

void CConversionOutputs::AddWritten(const std::string& intended, const std::string& actual)
{
    for (Written& w : m_written)
        if (w.intended == intended) {
            // Writing to the same intended path again updates its entry, so Actual gives the
            // latest place and Notes lists it once.
            w.actual = actual;
            return;
        }
    m_written.push_back({intended, actual});
}

void CConversionOutputs::AddFailure(const std::string& path, const std::string& reason)
{
    m_failure = reason.empty() ? "cannot write " + path : reason;
}

std::string CConversionOutputs::Actual(const std::string& path) const
{
    for (const Written& w : m_written)
        if (w.intended == path)
            return w.actual;
    return path;
}

std::vector<std::string> CConversionOutputs::Notes() const
{
    std::vector<std::string> notes = m_notes;
    // An entry whose two paths differ was moved aside, for example from "a.vms" to "a-1.vms".
    for (const Written& w : m_written)
        if (w.intended != w.actual)
            notes.push_back(NamePart(w.intended) + " exists and was not converted from " + NamePart(m_input) +
                            ": it is kept, and the conversion was written to " + NamePart(w.actual));
    return notes;
}
