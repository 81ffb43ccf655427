// An edit control that keeps its text in a member: saving reads the
// window text into it, loading shows it.
#pragma once

#include <string>

namespace qx {
class CDataExchange;
}

class CFeedBackBox {
public:
    explicit CFeedBackBox(int id) : m_id(id) {}
    void DoDataExchange(qx::CDataExchange& dx);
    int GetId() const { return m_id; }

    std::string m_text;

private:
    int m_id;
};
