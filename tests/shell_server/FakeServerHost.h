// The command server's window services for tests: every call recorded; a
// picture request writes a small file, the rest only answer.
#pragma once

#include "shell/CommandServer.h"
#include "platform/AtomicFileWriter.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace server_test {

class CFakeHost : public ICommandServerHost {
public:
    std::vector<std::string> calls;
    bool succeed = true;
    bool room = true;  // HasRoomForDocument's answer
    int closes = 0;
    // Runs inside every call, before it is recorded (a question, a line
    // arriving meanwhile...).
    std::function<void()> during;

    bool OpenVamasDocument(const std::string& path) override
    {
        Meanwhile();
        calls.push_back("open " + path);
        return succeed && std::filesystem::exists(path);
    }
    bool HasRoomForDocument(const std::string&) override { return room; }
    bool SaveVamasFileCopy(const std::string& path, const std::string& copy) override
    {
        Meanwhile();
        calls.push_back("copy " + path + " " + copy);
        return succeed;
    }
    bool ProcessOpenVamasFile(const std::string& path, const std::string& command) override
    {
        Meanwhile();
        calls.push_back("proc " + command + " " + path);
        return succeed;
    }
    // Replaces the conversion below where set.
    std::function<bool(std::string&)> convert;
    // A failed conversion's reason, and what its reader told the person.
    std::string reason;
    std::string told;
    qx::CFileResult ConvertFile(std::string& path) override
    {
        Meanwhile();
        calls.push_back("convert " + path);
        const bool converted = convert ? convert(path) : WriteBeside(path);
        if (converted)
            return qx::CFileResult::Done(path);
        qx::CFileResult failed = qx::CFileResult::Failed(qx::FileResultKind::kReaderFailed, reason);
        if (!told.empty())
            failed.warnings.push_back(told);
        return failed;
    }
    // A converter writes its VAMAS file beside the input.
    bool WriteBeside(std::string& path) const
    {
        qx::CAtomicFileWriter output(path + ".vms");
        if (!succeed || !output.Open())
            return false;
        output.Write("converted\n");
        path += ".vms";
        return output.Commit();
    }
    bool DisplayFile(int mode, const std::string& path, const std::string& tff, const std::string& picture) override
    {
        Meanwhile();
        calls.push_back("display " + std::to_string(mode) + " " + path + " " + tff + " " + picture);
        if (succeed && mode == 1)
            std::ofstream(picture) << "<svg/>\n";
        return succeed;
    }
    void CloseApplication() override { ++closes; }

private:
    void Meanwhile()
    {
        if (during)
            during();
    }
};

} // namespace server_test
