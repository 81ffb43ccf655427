// Keeps the columns of a table header at least as wide as their titles: a
// width the model sets by code grows to show its title whole; a width the
// user drags stays as dragged.
#pragma once

#include <QString>

#include <vector>

class QHeaderView;

namespace qx::qt {

class CQtHeaderFit {
public:
    // The width column `column` shows for the model's `width` and `title`
    // (a width of 0 keeps the column hidden).
    int Fit(const QHeaderView& header, int column, int width, const QString& title);
    // The user dragged `column` to `width`.
    void UserSized(int column, int width);
    // The width a section needs for `title` whole: the style's section with its margins.
    static int TitleWidth(const QHeaderView& header, const QString& title);

private:
    std::vector<int> m_shown;  // by column: the width last fitted or dragged
};

}  // namespace qx::qt
