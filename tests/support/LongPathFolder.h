// A folder whose path lies just below PATH_MAX, so that a file in it with a
// long name lists like any other but cannot be opened by its full path
// (ENAMETOOLONG, for root too). Files are made through the folder's handle.
#pragma once

#include <algorithm>
#include <climits>
#include <fcntl.h>
#include <sys/stat.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace qxtest {

class CLongPathFolder {
public:
    // Builds folders under `base` up to 60 characters below the limit.
    explicit CLongPathFolder(std::string base) : m_path(std::move(base))
    {
        while (!m_path.empty() && m_path.back() == '/')
            m_path.pop_back();
        m_fd = ::open(m_path.c_str(), O_DIRECTORY | O_RDONLY);
        const std::size_t target = PATH_MAX - 60;
        while (m_fd >= 0 && m_path.size() + 1 < target) {
            const std::string level(std::min<std::size_t>(250, target - m_path.size() - 1), 'd');
            const int next = ::mkdirat(m_fd, level.c_str(), 0700) == 0
                                 ? ::openat(m_fd, level.c_str(), O_DIRECTORY | O_RDONLY)
                                 : -1;
            ::close(m_fd);
            m_fd = next;
            m_path += "/" + level;
        }
    }
    ~CLongPathFolder()
    {
        for (const std::string& name : m_made)
            ::unlinkat(m_fd, name.c_str(), 0);
        if (m_fd >= 0)
            ::close(m_fd);
    }
    CLongPathFolder(const CLongPathFolder&) = delete;
    CLongPathFolder& operator=(const CLongPathFolder&) = delete;

    bool Ok() const { return m_fd >= 0; }
    const std::string& Path() const { return m_path; }
    // A name long enough that the folder's path and it exceed PATH_MAX.
    static std::string UnopenableName(const std::string& extension) { return std::string(120, 'n') + extension; }
    // Writes `name` in the folder; true on success. Removed with the folder object.
    bool Write(const std::string& name, const std::string& text)
    {
        const int file = ::openat(m_fd, name.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0600);
        if (file < 0)
            return false;
        const bool ok = ::write(file, text.data(), text.size()) == static_cast<ssize_t>(text.size());
        ::close(file);
        m_made.push_back(name);
        return ok;
    }
    // Records a file the code under test made, so that it is removed too.
    void Made(const std::string& name) { m_made.push_back(name); }

private:
    std::string m_path;
    int m_fd = -1;
    std::vector<std::string> m_made;
};

}  // namespace qxtest
