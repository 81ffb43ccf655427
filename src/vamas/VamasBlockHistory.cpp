// The block's processing history and annotations.
#include "vamas/VamasBlock.h"

#include "annotations/Annotate.h"
#include "vamas/VamasBlockListEdit.h"

#include <cstring>
#include <string>

using vamas_lists::InsertAt;
using vamas_lists::RemoveAt;

// Edits and searches two lists of the block: plain history lines and annotations made of a command
// and a text. Insertion and removal at an index go through the shared list helpers, whose result
// is passed back. Annotations are recognised by text contained in their command, which is how the
// quantification and title lookups find theirs.
int CVamasBlock::InsertHistoryEntry(int index, const std::string& text)
{
    return InsertAt(m_history, index, text);
}

int CVamasBlock::RemoveHistoryEntry(int index)
{
    return RemoveAt(m_history, index);
}

// Tests whether a history line begins with text, not whether it equals it: "Smooth" matches
// "Smooth 5" but not "A Smooth". A line shorter than text does not match, and an empty text
// matches the first line there is.
bool CVamasBlock::HasHistoryEntry(const char* text) const
{
    if (text == nullptr)
        return false;
    for (const std::string& line : m_history) {
        if (line.compare(0, std::strlen(text), text) == 0)
            return true;
    }
    return false;
}

int CVamasBlock::GetHistoryEntry(int index, std::string& text) const
{
    if (index < 0 || index >= GetNumberOfHistoryEntries())
        return 0;
    text = m_history[static_cast<std::size_t>(index)];
    return 1;
}

int CVamasBlock::SetHistoryEntry(int index, const std::string& text)
{
    if (index < 0 || index >= GetNumberOfHistoryEntries())
        return 0;
    m_history[static_cast<std::size_t>(index)] = text;
    return 1;
}

int CVamasBlock::InsertAnnotation(int index, const std::string& command, const std::string& text)
{
    // The annotation is filled in first and then moved into the list, so the list takes over its
    // strings.
    CAnnotate annotation;
    annotation.Set(command, text);
    return InsertAt(m_annotations, index, std::move(annotation));
}

int CVamasBlock::RemoveAnnotation(int index)
{
    return RemoveAt(m_annotations, index);
}

int CVamasBlock::GetAnnotationText(int index, std::string& command, std::string& text) const
{
    const CAnnotate* annotation = GetAnnotation(index);
    if (annotation == nullptr)
        return 0;
    return annotation->Get(command, text);
}

int CVamasBlock::SetAnnotationText(int index, const std::string& command, const std::string& text)
{
    CAnnotate* annotation = GetAnnotation(index);
    if (annotation == nullptr)
        return 0;
    return annotation->Set(command, text);
}

// Returns 1 as soon as one command contains any of the three markers, wherever in the command it
// stands.
int CVamasBlock::HasQuantAnnotation() const
{
    for (const CAnnotate& a : m_annotations) {
        const std::string& c = a.GetCommand();
        if (c.find("annot quant") != std::string::npos || c.find("annot text chemformula usequant") != std::string::npos ||
            c.find("annot profile") != std::string::npos)
            return 1;
    }
    return 0;
}

int CVamasBlock::GetTitleAnnotation(std::string& text) const
{
    for (const CAnnotate& a : m_annotations) {
        if (a.GetCommand().find("annot title") != std::string::npos) {
            text = a.GetText();
            return 1;
        }
    }
    // The caller gets a displayable placeholder even though the result is 0, so the result, not
    // the text, tells whether a title exists.
    text = "Title Not Set";
    return 0;
}

int CVamasBlock::SetTitleAnnotation(const std::string& text)
{
    for (CAnnotate& a : m_annotations) {
        if (a.GetCommand().find("annot title") != std::string::npos) {
            // Only the text of the first title changes, so its command keeps anything that follows
            // "annot title". A new annotation is appended only when no title is found.
            a.m_text = text;
            return 1;
        }
    }
    CAnnotate title;
    title.Set("annot title", text);
    m_annotations.push_back(std::move(title));
    return 1;
}
