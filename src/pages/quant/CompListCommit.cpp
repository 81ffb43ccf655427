// Typed text into the current component: the prefixes and keywords of the
// table's language, the rewriting of constraint texts, the value setter,
// the group operations the keywords start and the resolution of the links.
#include "fit/blocks/BlockComponentLinks.h"
#include "pages/quant/CompList.h"

#include "app/AppLibraries.h"
#include "geometry/BlockTransform.h"
#include "elements/ElementLib.h"
#include "fit/LineShape.h"
#include "pages/sims/SimsSelectionCopy.h"
#include "pages/quant/QuantContext.h"
#include "pages/quant/QuantPrompts.h"
#include "platform/DesktopReporter.h"
#include "platform/ListCtrl.h"
#include "platform/StringUtil.h"
#include "quant/blocks/BlockQuantification.h"
#include "vamas/VamasBlock.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace {

// Every `c` after the first character present becomes " c ".
std::string SpacedOperator(const std::string& text, char c)
{
    // The search starts at position 1, so a text whose only operator stands first comes back as it
    // is: "*2" stays "*2", while "A*2" becomes "A * 2". Once a later operator is found, the loop
    // spaces every occurrence, a leading one too. Blanks already there are kept, so callers strip
    // them before the first call.
    if (text.find(c, 1) == std::string::npos)
        return text;
    std::string out;
    for (char ch : text) {
        if (ch == c) {
            out += ' ';
            out += c;
            out += ' ';
        } else {
            out += ch;
        }
    }
    return out;
}

// The component named by one or two letters (any case), -1 otherwise.
int LetterIndex(const std::string& word)
{
    // Longer words are refused, which keeps keywords such as "lock" or "factor" from being taken
    // for a component.
    if (word.empty() || word.size() > 2)
        return -1;
    for (char c : word)
        if (!std::isalpha(static_cast<unsigned char>(c)))
            return -1;
    const int a = std::toupper(static_cast<unsigned char>(word[0])) - 'A';
    if (word.size() == 1)
        return a;
    // The first letter counts from one, so two-letter names follow straight on from the single
    // ones: "Z" is 25, "AA" is (0 + 1) * 26 + 0 = 26 and "BA" is 52.
    return (a + 1) * 26 + (std::toupper(static_cast<unsigned char>(word[1])) - 'A');
}

// The value of an area-sum factor: numbers, arithmetic and element symbols.
double EvaluateFactor(const std::string& expression)
{
    // With the isotope mass table loaded the expression goes to the formula evaluator, so element
    // symbols can stand in a factor. Without it only a plain number is read, and any other text
    // counts as 0.
    if (GetAppIsotopeMassTable())
        return GetAppFormulaMass(expression, &qx::DesktopReporter());
    double value = 0.0;
    return qx::ParseDouble(qx::Trim(expression), value) ? value : 0.0;
}

// The lower-case letter suffix of component i: "a".."z", "aa", "ab" ..
std::string LowerLetters(int i)
{
    std::string s;
    if (i < 26) {
        s += static_cast<char>('a' + i);
    } else {
        // For i = 26 this gives 26 / 26 - 1 = 0 and 26 % 26 = 0, hence "aa"; 52 gives "ba". The
        // first letter wraps, so 702 yields "aa" again.
        s += static_cast<char>('a' + (i / 26 - 1) % 26);
        s += static_cast<char>('a' + i % 26);
    }
    return s;
}

// Members of the Comp Index group of component `index`, in block order.
std::vector<int> GroupOf(CVamasBlock& block, int index)
{
    std::vector<int> members;
    // The index must name an existing component, because the pointer is used unchecked. That
    // component always belongs to its own group, so the result is never empty.
    const int group = block.GetComponent(index)->GetCompIndex();
    for (int i = 0; i < block.GetNumberOfComponents(); ++i)
        if (block.GetComponent(i)->GetCompIndex() == group)
            members.push_back(i);
    return members;
}

}  // namespace

// Works on the text alone: blanks and "#" are dropped, the operators are spaced out, and the first
// word is read as the component's letters. "ab+1.5" becomes "AB + 1.5" and gives 27. No block is
// at hand, so the caller has to check that such a component exists.
int CCompList::ConstraintTargetIndex(const std::string& text)
{
    if (text.size() >= 1024)
        return -1;
    std::string t = quant_pages::Without(quant_pages::Without(qx::ToUpper(text), '#'));
    t = SpacedOperator(SpacedOperator(t, '*'), '+');
    // A word and at least one more character after it.
    const std::size_t begin = t.find_first_not_of(' ');
    if (begin == std::string::npos)
        return -1;
    // The minimum turns "no blank found" into the end of the text. A lone word then has nothing
    // after it and gives -1, so a bare "A" does not count as a link here.
    const std::size_t end = std::min(t.find(' ', begin), t.size());
    if (t.find_first_not_of(' ', end) == std::string::npos)
        return -1;
    const std::string w = t.substr(begin, end - begin);
    if (w.size() == 1)
        return w[0] - 'A';
    if (w.size() == 2)
        return (w[0] - 'A' + 1) * 26 + (w[1] - 'A');
    return -1;
}

// Runs between PreHandle and SetFieldText. Blanks are stripped and respaced on the area row only,
// while the completion of a lone letter applies to all three link rows. A text that matches
// neither pattern, such as a keyword, reaches SetFieldText with its letters unchanged.
void CCompList::NormaliseConstraintText(CVamasBlock& block, int component, int row, std::string& text,
                                        const CBlockTransform& transform)
{
    if (text.size() > 1024 || !IsLinkRow(row))
        return;
    const CComponent* self = block.GetComponent(component);
    if (!self)
        return;
    if (row == CComponent::ROW_AREA_CONSTRAINT) {
        text = SpacedOperator(SpacedOperator(quant_pages::Without(text), '*'), '+');
        const std::size_t star = text.find('*');
        // Rebuilding needs a single word before the first "*". In "A + B * 2" that part is "A +
        // B", so the text is left as it stands.
        const std::string first = qx::Trim(text.substr(0, std::min(star, text.size())));
        if (star != std::string::npos && !first.empty() && first.find(' ') == std::string::npos &&
            first.find('+') == std::string::npos) {
            std::string rebuilt;
            std::size_t start = 0;
            // Cuts the text at each "+" and reduces every piece to letters and one number: "a * 2
            // * 3 + b * 0.5" is handled as "a" with "2 * 3", then "b" with "0.5". The loop ends
            // with the piece that has no "+" after it, or after 200 pieces.
            for (int pieces = 0; pieces < 200 && start <= text.size(); ++pieces) {
                const std::size_t plus = text.find('+', start);
                const std::string piece = text.substr(start, plus == std::string::npos ? std::string::npos
                                                                                        : plus - start);
                const std::size_t piece_star = piece.find('*');
                const std::string letters = qx::Trim(piece.substr(0, std::min(piece_star, piece.size())));
                const std::string expression =
                    piece_star == std::string::npos ? std::string() : qx::Trim(piece.substr(piece_star + 1));
                // A piece without "*", without valid component letters or without a factor is left
                // out of the rebuilt text. If no piece qualifies, the text becomes empty.
                if (piece_star != std::string::npos && LetterIndex(letters) >= 0 && !expression.empty()) {
                    if (!rebuilt.empty())
                        rebuilt += " + ";
                    rebuilt += qx::Format("%s * %lg", letters.c_str(), EvaluateFactor(expression));
                }
                if (plus == std::string::npos)
                    break;
                start = plus + 1;
            }
            text = rebuilt;
        }
    }
    // A lone letter naming a component completes to the link that keeps the present values.
    const std::string word = qx::Trim(text);
    const int target = LetterIndex(word);
    // GetComponent is asked only for a valid letter index; when it finds nothing the text stays as
    // typed. A rebuilt area text also ends here, since it is too long to be read as one or two
    // letters.
    const CComponent* other = target >= 0 ? block.GetComponent(target) : nullptr;
    if (!other)
        return;
    // The factor is own value over target value, so applying the link changes nothing at first:
    // area 500 against 1000 for B gives "B * 0.5". Areas may be negative, hence the absolute value
    // in the test. When the divisor is practically zero the lone letter is left unexpanded.
    if (row == CComponent::ROW_AREA_CONSTRAINT && std::fabs(other->GetArea()) > 1e-300)
        text = qx::Format("%s * %lg", word.c_str(), self->GetArea() / other->GetArea());
    else if (row == CComponent::ROW_FWHM_CONSTRAINT && other->GetFwhm() > 1e-300)
        text = qx::Format("%s * %lg", word.c_str(), self->GetFwhm() / other->GetFwhm());
    else if (row == CComponent::ROW_POSITION_CONSTRAINT)
        text = qx::Format("%s + %lg", word.c_str(), transform.OrientDeltaX(self->GetPosition() - other->GetPosition()));
}

// Takes the typed text through PreHandle, which resolves prefixes, NormaliseConstraintText,
// SetFieldText and PostHandle, which runs keywords and resolves links. The order matters: each
// stage rewrites or relies on the text left by the one before. Only a full pass recomputes the
// block and moves the editor on; a rejected text leaves the editor where it is.
void CCompList::CommitCell()
{
    CVamasBlock* block = GetActiveBlock();
    qx::CChildEdit* editor = GetEditor();
    const int row = m_current_row;
    // Column 0 holds the row labels, so component i sits in column i + 1.
    const int index = m_current_column - 1;
    if (!block || !editor || row < 0 || row >= m_row_count || index < 0 || !block->GetComponent(index))
        return;
    CBlockTransform transform;
    GetActiveTransform(transform);
    // The present cell text is saved before anything changes, because PostHandle and the rollback
    // below need it. A leading carriage return is cut off so that the text can be fed back through
    // SetFieldText.
    std::string old_text = qx::TrimLeft(CellText(*block->GetComponent(index), row, transform));
    if (!old_text.empty() && old_text[0] == '\r')
        old_text = qx::TrimLeft(old_text.substr(1));
    std::string text = editor->GetText();

    if (!PreHandle(*block, index, row, text, transform))
        return;
    NormaliseConstraintText(*block, index, row, text, transform);
    CComponent& component = *block->GetComponent(index);
    if (!component.SetFieldText(row, text, static_cast<int>(text.size()), transform, true)) {
        if (row == CComponent::ROW_LINE_SHAPE)
            quant_pages::ShowInputError(" Invalid Parameter:" + text + "\n\nSuggested change = " +
                                        component.GetParsedLineShapeText());
        else
            quant_pages::ShowInputError();
        return;
    }
    // The field has been set by now, so a failure must be rolled back: the old text goes back into
    // the field and the links are resolved again. The list shows the old text while the editor
    // keeps the typed one, ready to be corrected.
    if (!PostHandle(*block, index, row, text, old_text, transform)) {
        block->GetComponent(index)->SetFieldText(row, old_text, 0, transform, true);
        int failing = -1;
        ApplyComponentConstraints(*block, failing);
        m_list->SetItemText(row, m_current_column, old_text);
        SetEditorText(text);
        return;
    }
    Recompute(*block);
    Repaint();
    RefreshRow(row);
    MoveEditorToNextRow();
}

bool CCompList::PropagateLineShape(CVamasBlock& block, int index, const std::string& typed,
                                   const CBlockTransform& transform, std::string& text)
{
    // "#" gives the shape to the Comp Index group, "=" to every component.
    const std::string trimmed = qx::Trim(typed);
    // "#" is tested first and wins when both signs are typed, so "#=GL(30)" reaches the group
    // only.
    const bool group = trimmed.find('#') != std::string::npos;
    if (!group && trimmed.find('=') == std::string::npos)
        return false;
    const std::string bare =
        qx::ToUpper(quant_pages::Without(quant_pages::Without(quant_pages::Without(trimmed, '#'), '=')));
    CLineShape shape;
    if (!shape.SetFromText(bare, true, false))
        return false;
    // The parsed shape's own text is handed out, not the typed one, so the components all receive
    // the same spelling.
    const std::string normal = shape.GetText();
    const int comp_index = block.GetComponent(index)->GetCompIndex();
    for (int i = 0; i < block.GetNumberOfComponents(); ++i) {
        CComponent& target = *block.GetComponent(i);
        if (group && target.GetCompIndex() != comp_index)
            continue;
        // A step or Tougaard tail part of the present shape stays in front.
        const std::string present = target.GetLineShapeText();
        std::string shared = normal;
        const std::size_t close = present.find(')');
        // The prefix is kept only if the new shape does not bring its own part of that kind. With
        // "SB(1,2)GL(30)" present and "LA(50)" typed, everything up to the first ")" is kept and
        // the component gets "SB(1,2)LA(50)".
        if (((present.find("SB") != std::string::npos && normal.find("SB") == std::string::npos) ||
             (present.find("TB") != std::string::npos && normal.find("TB") == std::string::npos)) &&
            close != std::string::npos && close > 0)
            shared = present.substr(0, close + 1) + normal;
        target.SetFieldText(CComponent::ROW_LINE_SHAPE, shared, 0, transform, true);
        // CommitCell writes this text into the current component afterwards, so it has to include
        // a kept prefix; otherwise that write would remove it again.
        if (i == index)
            text = shared;
    }
    return true;
}

void CCompList::ReverseMinAreaInListedBlocks()
{
    CVamasBlock* block = GetActiveBlock();
    if (!m_list || !block)
        return;
    CSimsSelectionCopy::Run(*block, {block}, kReverseMinArea);
}

// Acts on a prefix or keyword before the field is set and leaves in `text` what SetFieldText is to
// store. Where an action has already changed the component, `text` is read back from it, so that
// the commit writes the new value and not the typed command. When a question is answered with no,
// the text without its prefix still goes to the current component.
bool CCompList::PreHandle(CVamasBlock& block, int index, int row, std::string& text, const CBlockTransform& transform)
{
    CComponent& component = *block.GetComponent(index);
    const std::string t = qx::TrimLeft(text);
    if (row == CComponent::ROW_NAME) {
        if (qx::StartsWith(t, "#")) {
            text = qx::Trim(t.substr(1));
            const int entry = FindAppLibraryEntry(text);
            if (entry >= 0)
                GetAppElementLibrary()->SetComponentFromEntry(entry, &component, false, true);
        } else if (qx::StartsWith(t, "==")) {
            text = t.substr(2);
            if (quant_pages::AskYesNo(
                    "Update Component RSF for all components WITH THE SAME Comp Index?\n\n Name = " + text +
                    qx::Format(" RSF = %lg", component.m_rsf))) {
                for (int i : GroupOf(block, index))
                    block.GetComponent(i)->m_rsf = component.m_rsf;
            }
        } else if (qx::StartsWith(t, "=")) {
            text = t.substr(1);
            if (!text.empty() &&
                quant_pages::AskYesNo("Update Component Name for all components WITH THE SAME Comp Index?\n\n Name = " +
                                      text)) {
                for (int i : GroupOf(block, index))
                    block.GetComponent(i)->SetFieldText(CComponent::ROW_NAME, text, 0, transform, true);
            }
        } else if (qx::StartsWith(t, ">")) {
            text = t.substr(1);
            if (!text.empty() &&
                quant_pages::AskYesNo(
                    "Update with suffix to Component Name for all components WITH THE SAME Comp Index?\n\n Name = " +
                    text)) {
                const std::string base = text;
                for (int i : GroupOf(block, index)) {
                    // The suffix follows the position in the block, not the position in the group.
                    // Members 0 and 2 with base "C 1s" become "C 1s a" and "C 1s c".
                    const std::string name = base + " " + LowerLetters(i);
                    block.GetComponent(i)->SetFieldText(CComponent::ROW_NAME, name, 0, transform, true);
                    if (i == index)
                        text = name;
                }
            }
        }
    } else if (row == CComponent::ROW_RSF) {
        if (qx::StartsWith(t, "#")) {
            text = t.substr(1);
            // The entry is looked up by the component's name, not by what was typed after "#".
            // Without a match, the text after the prefix is committed as the value.
            const int entry = FindAppLibraryEntry(qx::Trim(component.m_name));
            if (entry >= 0) {
                GetAppElementLibrary()->SetComponentFromEntry(entry, &component, false, false);
                text = CellText(component, CComponent::ROW_RSF, transform);
            }
        } else if (qx::StartsWith(t, "@")) {
            // "@-" takes the larger spin-orbit partner's share, any other "@" the smaller's.
            const bool larger = qx::StartsWith(t, "@-");
            text = t.substr(larger ? 2 : 1);
            const int entry = FindAppLibraryEntry(qx::Trim(component.m_name));
            if (entry >= 0 && GetAppElementLibrary()->SetComponentAtFileEnergy(entry, &component, !larger))
                text = CellText(component, CComponent::ROW_RSF, transform);
        } else if (qx::StartsWith(t, "==")) {
            text = t.substr(2);
            double rsf = 0.0;
            // The question comes before the number is parsed. If the text is not a number, the
            // group stays unchanged and SetFieldText decides on the text for the current
            // component.
            if (quant_pages::AskYesNo("Update Component RSF for all components WITH THE SAME Comp Index?\n\n RSF = " +
                                      text) &&
                qx::ParseDouble(qx::Trim(text), rsf)) {
                for (int i : GroupOf(block, index))
                    block.GetComponent(i)->m_rsf = rsf;
            }
        }
    } else if (row == CComponent::ROW_LINE_SHAPE) {
        const std::string lower = qx::ToLower(t);
        if (lower.find('#') != std::string::npos) {
            text = quant_pages::Without(t, '#');
            if (quant_pages::AskYesNo("Update Lineshape for all components WITH THE SAME Comp Index?")) {
                // The peak model is stored before several components change at once.
                // PropagateLineShape is given `t`, which still has its "#", since that sign is
                // what limits the change to the group.
                block.StorePeakModel();
                PropagateLineShape(block, index, t, transform, text);
            }
        } else if (lower.find('=') != std::string::npos) {
            text = quant_pages::Without(t, '=');
            if (quant_pages::AskYesNo("Update Lineshape in ALL components?")) {
                block.StorePeakModel();
                PropagateLineShape(block, index, t, transform, text);
            }
        } else if (qx::StartsWith(lower, "%&")) {
            // A shape taken from a spectrum keeps the spectrum's spacing at FWHM 1.
            if (component.GetLineShapeKeepSize() == 0 && !component.IsFwhmUnset() &&
                quant_pages::AskYesNo("Fix FWHM = 1?"))
                component.ResetFwhm();
        } else if (lower == "reset") {
            // Once the list is cleared, the component's present shape replaces the keyword, so the
            // commit sets that shape again.
            CLineShape::ClearList();
            text = component.GetLineShapeText();
        } else if (lower == "tp") {
            text = "tp(1,1,0)";
            // This shape gets its own limits and starting width: area 1 to 1e9, FWHM 1 to 2000
            // starting at 100, and equal position limits that leave no room to move. CommitCell
            // refreshes only its own row, so the value and constraint rows are refreshed here.
            component.SetParameter(CComponent::PARAM_AREA_LIMITS, 1.0, 1e9);
            component.SetParameter(CComponent::PARAM_FWHM_LIMITS, 1.0, 2000.0);
            component.SetParameter(CComponent::PARAM_FWHM, 100.0, 0.0);
            component.SetParameter(CComponent::PARAM_POSITION_LIMITS, 1.0, 1.0);
            for (int r = CComponent::ROW_AREA; r <= CComponent::ROW_POSITION_CONSTRAINT; ++r)
                RefreshRow(r);
        } else if (qx::StartsWith(lower, "sb(") && !qx::StartsWith(qx::ToLower(component.GetLineShapeText()), "sb(")) {
            component.SetParameter(CComponent::PARAM_AREA_LIMITS, 1.0, 1e9);
            RefreshRow(CComponent::ROW_AREA);
            RefreshRow(CComponent::ROW_AREA_CONSTRAINT);
        }
    } else if (row == CComponent::ROW_AREA_CONSTRAINT) {
        if (qx::StartsWith(t, "*-")) {
            ReverseMinAreaInListedBlocks();
            text = CellText(component, CComponent::ROW_AREA_CONSTRAINT, transform);
        } else if (qx::StartsWith(qx::ToLower(t), "-")) {
            component.NegateArea();
            text = CellText(component, CComponent::ROW_AREA_CONSTRAINT, transform);
        }
    }
    return true;
}

// Runs once the field has accepted the text, so the keywords here are texts SetFieldText did not
// refuse. False means the links could not be resolved, and CommitCell then restores `old_text`.
bool CCompList::PostHandle(CVamasBlock& block, int index, int row, const std::string& text,
                           const std::string& old_text, const CBlockTransform& transform)
{
    const std::string word = qx::ToLower(qx::Trim(text));
    int failing = -1;
    switch (row) {
    case CComponent::ROW_AREA_CONSTRAINT:
        if (word == "lock" || word == "link")
            LockAreaRatios(block, index, 0);
        else if (word == "lockall" || word == "linkall")
            LockAreaRatios(block, index, 1);
        else if (qx::StartsWith(word, "factor")) {
            double f = 0.0;
            if (qx::Scan(word.c_str(), "factor = %lg", &f) == 1)
                SpreadAreaFactors(block, index, f);
        }
        break;
    case CComponent::ROW_FWHM_CONSTRAINT:
        if (word == "link")
            LinkFwhmToComponent(block, index, 0);
        else if (word == "link all")
            LinkFwhmToComponent(block, index, 1);
        else if (word == "lock")
            LockFwhmRatios(block, index, 0);
        else if (word == "lock all")
            LockFwhmRatios(block, index, 1);
        // Links just made by a keyword or typed text need the same flattening as a changed FWHM
        // value.
        [[fallthrough]];
    case CComponent::ROW_FWHM:
        if (!block.FlattenFwhmLinks(failing)) {
            // A loop fails the resolution too; a chain of both kinds only the flattening.
            int loop = -1;
            quant_pages::ShowInputError(ApplyComponentConstraints(block, loop) ? "Illegal mixing of * and + constraints!"
                                                                              : "Error: Failed to calculate constraints!");
            return false;
        }
        break;
    case CComponent::ROW_POSITION_CONSTRAINT:
        if (word == "link" || word == "lock")
            LockPositionOffsets(block, index, 0, 0);
        else if (word == "link all" || word == "lock all")
            LockPositionOffsets(block, index, 0, 1);
        else if (word == "reverse")
            LockPositionOffsets(block, index, 1, 0);
        else if (word == "regions")
            ConstrainComponentsToRegions(block, 0);
        else if (qx::StartsWith(word, "offset")) {
            double d = 0.0;
            if (qx::Scan(word.c_str(), "offset = %lg", &d) == 1)
                SpreadPositionOffsets(block, index, d);
        }
        break;
    case CComponent::ROW_TAG: {
        const std::string compact = quant_pages::Without(word);
        if (qx::StartsWith(compact, "set=")) {
            // `compact` only recognises the command. The tag is cut from the original text, which
            // keeps its case and inner blanks: "Set = C 1s" gives "C 1s".
            std::string tag = qx::Trim(text.substr(text.find('=') + 1));
            SetComponentTags(block, index, tag.empty() ? "NoTag" : tag, 1);
            RefreshRow(CComponent::ROW_TAG);
        }
        return true;
    }
    case CComponent::ROW_COMP_INDEX: {
        const std::string compact = quant_pages::Without(word);
        int n = 0;
        if (qx::StartsWith(compact, "set=") && qx::Scan(compact.c_str(), "set=%d", &n) == 1)
            SetGroupCompIndex(block, index, n);
        else if (qx::StartsWith(compact, "group=") && qx::Scan(compact.c_str(), "group=%d", &n) == 1)
            GroupCompIndices(block, index, n);
        else if (qx::StartsWith(compact, "step"))
            StepCompIndices(block, index, 1);
        else if (qx::StartsWith(compact, "reset")) {
            for (int i = 0; i < block.GetNumberOfComponents(); ++i)
                block.GetComponent(i)->SetCompIndex(-1);
        } else if (qx::StartsWith(compact, "lock")) {
            // Existing links are removed before the present area ratios, position offsets and
            // width ratios are locked.
            UnlinkComponents(block, index, 0);
            LockAreaRatios(block, index, 0);
            LockPositionOffsets(block, index, 0, 0);
            LockFwhmRatios(block, index, 0);
            // CommitCell has already passed the keyword to the Comp Index field, so the former
            // index is written back.
            block.GetComponent(index)->SetFieldText(CComponent::ROW_COMP_INDEX, old_text, 0, transform, true);
            for (int r : {CComponent::ROW_AREA, CComponent::ROW_AREA_CONSTRAINT, CComponent::ROW_POSITION,
                          CComponent::ROW_POSITION_CONSTRAINT, CComponent::ROW_FWHM, CComponent::ROW_FWHM_CONSTRAINT})
                RefreshRow(r);
        }
        RefreshRow(CComponent::ROW_COMP_INDEX);
        return true;
    }
    default:
        break;
    }
    if (row >= CComponent::ROW_AREA && row <= CComponent::ROW_POSITION_CONSTRAINT) {
        // Runs after the keyword actions so that it resolves the links they made. The value row is
        // refreshed along with the constraint row, as a change here can alter the values of linked
        // components in other columns.
        if (!ApplyComponentConstraints(block, failing)) {
            quant_pages::ShowInputError("Error: Failed to calculate constraints!");
            return false;
        }
        // The value row and its constraint row after it.
        const int first = IsLinkRow(row) ? row - 1 : row;
        RefreshRow(first);
        RefreshRow(first + 1);
    }
    return true;
}
