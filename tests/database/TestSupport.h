// Shared helpers of the database tests: a private temporary folder, a fresh
// database object on a file in it, and outside readers (python's sqlite3
// module and the sqlite3 shell) that look at the file as another program would.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <random>
#include <string>

#include "database/MCBookDataBase.h"
#include "platform/core/Text.h"
#include "support/TestPaths.h"

namespace Korvane::test {

namespace fs = std::filesystem;

class TempFolder {
public:
    TempFolder() {
        std::random_device rd;
        std::mt19937_64 gen(rd());
        for (;;) {
            path_ = fs::temp_directory_path() / ("tomel-db-" + std::to_string(gen()));
            std::error_code ec;
            if (fs::create_directory(path_, ec)) break;
        }
    }
    ~TempFolder() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    const fs::path& Path() const { return path_; }
    std::wstring File(const std::string& name) const { return tomel_test::WidePath(path_ / name); }

private:
    fs::path path_;
};

inline std::string Narrow(const std::wstring& text) {
    return platform::WideToUtf8(text);
}
inline std::wstring Wide(const std::string& text) {
    return platform::Utf8ToWide(text);
}

// Runs a shell command and returns what it wrote on its standard output.
inline std::string RunCommand(const std::string& command, int* status = nullptr) {
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return out;
    char buffer[4096];
    std::size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    const int rc = pclose(pipe);
    if (status) *status = rc;
    return out;
}

inline std::string ShellQuote(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) {
        if (c == '\'') {
            quoted += "'\\''";
        } else {
            quoted += c;
        }
    }
    return quoted + "'";
}

// Runs a query with python's sqlite3 module on `database`; each row is one
// line, cells separated by '|', NULL printed as <null>.
inline std::string PyQuery(const std::wstring& database, const std::string& sql) {
    const std::string script =
        "import sqlite3,sys\n"
        "c=sqlite3.connect(sys.argv[1])\n"
        "for r in c.execute(sys.argv[2]):\n"
        "  print('|'.join('<null>' if v is None else str(v) for v in r))\n";
    return RunCommand("python3 -c " + ShellQuote(script) + " " + ShellQuote(Narrow(database)) +
                      " " + ShellQuote(sql));
}

// Runs statements with python's sqlite3 module (for building fixtures in
// another process).
inline int PyExec(const std::wstring& database, const std::string& sql) {
    const std::string script =
        "import sqlite3,sys\n"
        "c=sqlite3.connect(sys.argv[1])\n"
        "c.executescript(sys.argv[2])\n"
        "c.commit()\n";
    int status = 0;
    RunCommand("python3 -c " + ShellQuote(script) + " " + ShellQuote(Narrow(database)) + " " +
                   ShellQuote(sql),
               &status);
    return status;
}

// The sqlite3 shell on `database`.
inline std::string ShellQuery(const std::wstring& database, const std::string& sql) {
    return RunCommand("sqlite3 " + ShellQuote(Narrow(database)) + " " + ShellQuote(sql));
}

// A database object opened on a fresh file with every table created.
class DatabaseTest : public ::testing::Test {
protected:
    void SetUp() override {
        path_ = folder_.File("idata.dll");
        db_.Open(path_);
        ASSERT_TRUE(db_.Connection().Connected());
        db_.EnsureTables();
    }

    TempFolder folder_;
    std::wstring path_;
    MCBookDataBase db_;
};

}  // namespace Korvane::test
