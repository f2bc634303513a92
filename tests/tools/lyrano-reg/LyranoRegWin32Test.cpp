// SPDX-License-Identifier: MIT
// lyrano-reg.exe started as a child process with a UTF-16 command line, as cmd.exe and
// PowerShell start it, on the real registry: text that no ANSI code page holds in its
// arguments, key and value names, data and file names; its output to a file, to NUL and to a
// console; its help and its questions as Windows users meet them.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "WindowsPath.h"

namespace {

using lreset::testing::windowsPath;

std::string utf8(const std::wstring& wide) {
    const int size = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()),
                                         nullptr, 0, nullptr, nullptr);
    std::string text(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), text.data(), size,
                        nullptr, nullptr);
    return text;
}

// `text` (UTF-8) as regedit writes files: UTF-16 LE after a byte-order mark, CR LF.
std::string regeditBytes(const std::string& text) {
    std::wstring wide(static_cast<std::size_t>(MultiByteToWideChar(
                          CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0)),
                      L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(),
                        static_cast<int>(wide.size()));
    std::string bytes = "\xFF\xFE";
    for (const wchar_t c : wide) {
        if (c == L'\n') {
            bytes += std::string("\r\0", 2);
        }
        bytes += static_cast<char>(c & 0xFF);
        bytes += static_cast<char>(c >> 8);
    }
    return bytes;
}

// One argument quoted so that the C runtime and CommandLineToArgvW give it back unchanged.
std::wstring quoted(const std::wstring& arg) {
    std::wstring out = L"\"";
    std::size_t backslashes = 0;
    for (const wchar_t c : arg) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        out.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        out.push_back(c);
    }
    out.append(backslashes * 2, L'\\');
    return out + L"\"";
}

// Everything `handle` gives until its end, which is then closed.
std::string readToEnd(HANDLE handle) {
    std::string bytes;
    char chunk[4096];
    DWORD got = 0;
    while (ReadFile(handle, chunk, sizeof chunk, &got, nullptr) && got > 0) {
        bytes.append(chunk, got);
    }
    CloseHandle(handle);
    return bytes;
}

std::string readFile(const std::wstring& path) {
    const HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                    OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return "<cannot open>";
    }
    return readToEnd(file);
}

// The registry's string value `name` of HKCU\`key`, or "<none>".
std::wstring storedText(const std::wstring& key, const std::wstring& name) {
    wchar_t data[512];
    DWORD size = sizeof data;
    if (RegGetValueW(HKEY_CURRENT_USER, key.c_str(), name.c_str(), RRF_RT_REG_SZ, nullptr, data,
                     &size) != ERROR_SUCCESS) {
        return L"<none>";
    }
    return data;
}

bool keyExists(const std::wstring& key) {
    HKEY opened = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, KEY_READ, &opened) != ERROR_SUCCESS) {
        return false;
    }
    RegCloseKey(opened);
    return true;
}

// Where standard input comes from.
enum class Input { kNul, kPipe };

struct Outcome {
    DWORD status = 0;
    std::string out;
    std::string err;
};

// The key every case works below, made anew for each test and removed after it.
const std::wstring kTestKey = L"Software\\Lyrano\\Lyro\\Unicode";
const std::wstring kTestArg = L"\\" + kTestKey;

class LyranoRegWin32 : public ::testing::Test {
  protected:
    void SetUp() override {
        RegDeleteTreeW(HKEY_CURRENT_USER, kTestKey.c_str());
        wchar_t temp[MAX_PATH];
        ASSERT_GT(GetTempPathW(MAX_PATH, temp), 0u);
        folder_ = std::wstring(temp) + L"lyrano-reg-test-" + std::to_wstring(GetCurrentProcessId());
        ASSERT_TRUE(CreateDirectoryW(folder_.c_str(), nullptr) ||
                    GetLastError() == ERROR_ALREADY_EXISTS);
    }

    void TearDown() override {
        RegDeleteTreeW(HKEY_CURRENT_USER, kTestKey.c_str());
        WIN32_FIND_DATAW found;
        const HANDLE search = FindFirstFileW((folder_ + L"\\*").c_str(), &found);
        if (search != INVALID_HANDLE_VALUE) {
            do {
                DeleteFileW((folder_ + L"\\" + found.cFileName).c_str());
            } while (FindNextFileW(search, &found));
            FindClose(search);
        }
        RemoveDirectoryW(folder_.c_str());
    }

    std::wstring inFolder(const std::wstring& name) const { return folder_ + L"\\" + name; }

    // Runs lyrano-reg.exe with `args`, its standard output and error going to files, or its
    // standard output to `output` (a console, a pipe) when one is given.
    Outcome run(const std::vector<std::wstring>& args, Input input = Input::kNul,
                HANDLE output = nullptr) const {
        SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
        const std::wstring outPath = inFolder(L"stdout");
        const std::wstring errPath = inFolder(L"stderr");
        const HANDLE out = CreateFileW(outPath.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit,
                                       CREATE_ALWAYS, 0, nullptr);
        const HANDLE err = CreateFileW(errPath.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit,
                                       CREATE_ALWAYS, 0, nullptr);
        HANDLE in = INVALID_HANDLE_VALUE;
        HANDLE pipeWrite = nullptr;
        if (input == Input::kNul) {
            in = CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                             OPEN_EXISTING, 0, nullptr);
        } else {
            CreatePipe(&in, &pipeWrite, &inherit, 0);
            SetHandleInformation(pipeWrite, HANDLE_FLAG_INHERIT, 0);
        }
        EXPECT_NE(out, INVALID_HANDLE_VALUE);
        EXPECT_NE(err, INVALID_HANDLE_VALUE);
        EXPECT_NE(in, INVALID_HANDLE_VALUE);

        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = in;
        startup.hStdOutput = output != nullptr ? output : out;
        startup.hStdError = err;
        std::wstring commandLine = quoted(windowsPath(LYRANO_REG_BINARY));
        for (const std::wstring& arg : args) {
            commandLine += L" " + quoted(arg);
        }
        PROCESS_INFORMATION process{};
        Outcome outcome;
        if (CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr,
                           folder_.c_str(), &startup, &process)) {
            if (pipeWrite != nullptr) {
                CloseHandle(pipeWrite);  // an empty pipe: its end is all the child reads
                pipeWrite = nullptr;
            }
            EXPECT_EQ(WaitForSingleObject(process.hProcess, 60000), WAIT_OBJECT_0);
            GetExitCodeProcess(process.hProcess, &outcome.status);
            CloseHandle(process.hThread);
            CloseHandle(process.hProcess);
        } else {
            ADD_FAILURE() << "cannot start " << LYRANO_REG_BINARY;
            outcome.status = 99;
        }
        for (const HANDLE h : {out, err, in, pipeWrite}) {
            if (h != nullptr && h != INVALID_HANDLE_VALUE) {
                CloseHandle(h);
            }
        }
        outcome.out = readFile(outPath);
        // Standard error is in the C runtime's text mode, as for every Windows program.
        for (const char c : readFile(errPath)) {
            if (c != '\r') {
                outcome.err += c;
            }
        }
        return outcome;
    }

    std::wstring folder_;
};

// Text that no single ANSI or OEM code page holds, in every place text can be.
struct TextCase {
    const char* name;
    std::wstring key;     // below kTestKey
    std::wstring value;   // its name
    std::wstring text;    // the string it is set to
    std::string queried;  // what query prints of it, in UTF-8
};

void PrintTo(const TextCase& c, std::ostream* os) {
    *os << c.name;
}

class LyranoRegText : public LyranoRegWin32, public ::testing::WithParamInterface<TextCase> {};

// Set from the command line, the text is stored as it was typed, reads back through query to
// a file in UTF-8, and goes through an export to a file named in the same script and back.
TEST_P(LyranoRegText, IsStoredQueriedExportedAndImportedAsTyped) {
    const TextCase& c = GetParam();
    const std::wstring key = kTestKey + L"\\" + c.key;
    const std::wstring keyArg = L"\\" + key;
    Outcome set = run({L"set", keyArg, c.value, L"\"" + c.text + L"\""});
    ASSERT_EQ(set.status, 0u) << set.err;
    EXPECT_EQ(set.err, "");
    EXPECT_EQ(utf8(storedText(key, c.value)), utf8(c.text));

    const Outcome query = run({L"query", keyArg, c.value});
    EXPECT_EQ(query.status, 0u) << query.err;
    EXPECT_EQ(query.out, c.queried);

    const std::wstring file = L"Λύρα " + c.key + L".reg";
    const Outcome exported = run({L"export", keyArg, file});
    ASSERT_EQ(exported.status, 0u) << exported.err;
    const std::string expected = "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\" +
                                 utf8(key) + "]\n" + c.queried + "\n";
    EXPECT_EQ(readFile(inFolder(file)), regeditBytes(expected));

    ASSERT_EQ(RegDeleteTreeW(HKEY_CURRENT_USER, key.c_str()), ERROR_SUCCESS);
    const Outcome imported = run({L"import", file});
    EXPECT_EQ(imported.status, 0u) << imported.err;
    EXPECT_EQ(utf8(storedText(key, c.value)), utf8(c.text));
}

INSTANTIATE_TEST_SUITE_P(
    NonAscii, LyranoRegText,
    ::testing::Values(
        TextCase{"LatinData", L"Lyro", L"Theme", L"Nuit étoilée", "\"Theme\"=\"Nuit étoilée\"\n"},
        TextCase{"CjkKey", L"日本", L"名前", L"音楽", "\"名前\"=\"音楽\"\n"},
        TextCase{"GreekAndCyrillic", L"Λύρα", L"Ключ", L"Пример", "\"Ключ\"=\"Пример\"\n"},
        TextCase{"BeyondTheBmp", L"Clé", L"🎵", L"𝄞 clef", "\"🎵\"=\"𝄞 clef\"\n"}),
    [](const ::testing::TestParamInfo<TextCase>& param) { return std::string(param.param.name); });

// An argument that is no text (half of a surrogate pair) is refused in one line, and nothing
// is stored in its place, wherever it stands.
TEST_F(LyranoRegWin32, ArgumentThatIsNoTextIsRefusedAndNothingIsStored) {
    const std::wstring lone(1, static_cast<wchar_t>(0xD800));
    struct Refused {
        std::vector<std::wstring> args;
        const char* err;
    };
    const Refused cases[] = {
        {{L"set", kTestArg, L"Theme", L"\"Nuit " + lone + L"\""},
         "lyrano-reg: argument 4 is not text (it holds half of a UTF-16 surrogate pair); nothing "
         "was done\n"},
        {{L"set", kTestArg + L"\\" + lone, L"Theme", L"dword:1"},
         "lyrano-reg: argument 2 is not text (it holds half of a UTF-16 surrogate pair); nothing "
         "was done\n"},
        {{L"export", kTestArg, lone + L".reg"},
         "lyrano-reg: argument 3 is not text (it holds half of a UTF-16 surrogate pair); nothing "
         "was done\n"},
    };
    for (const Refused& c : cases) {
        const Outcome outcome = run(c.args);
        EXPECT_EQ(outcome.status, 1u);
        EXPECT_EQ(outcome.err, c.err);
        EXPECT_EQ(outcome.out, "");
        EXPECT_FALSE(keyExists(kTestKey)) << "the key was made";
    }
}

// A file named in any script is opened by its own name, and a failure names it as typed.
TEST_F(LyranoRegWin32, FileIsNamedAsTyped) {
    const std::string text = "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\" +
                             utf8(kTestKey) + "]\n\"Theme\"=\"Nuit étoilée\"\n";
    const HANDLE file = CreateFileW(inFolder(L"Λύρα-日本.reg").c_str(), GENERIC_WRITE, 0, nullptr,
                                    CREATE_NEW, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    CloseHandle(file);
    const Outcome imported = run({L"import", L"Λύρα-日本.reg"});
    EXPECT_EQ(imported.status, 0u) << imported.err;
    EXPECT_EQ(utf8(storedText(kTestKey, L"Theme")), "Nuit étoilée");

    const Outcome missing = run({L"import", L"Λύρα-absent.reg"});
    EXPECT_EQ(missing.status, 1u);
    EXPECT_EQ(missing.err, "lyrano-reg: cannot open Λύρα-absent.reg: No such file or directory\n");
}

// Standard output sent to a file gets an export as regedit writes files, which regedit and
// reg import read back unchanged: the same bytes as an export to a named file. --utf8 still
// asks for UTF-8, and a pipe, read by a program that takes text, gets it too.
TEST_F(LyranoRegWin32, ExportToOutputFileIsRegeditTextAndToAPipeUtf8) {
    ASSERT_EQ(run({L"set", kTestArg, L"Theme", L"\"Nuit étoilée\""}).status, 0u);
    const std::string text = "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\" +
                             utf8(kTestKey) + "]\n\"Theme\"=\"Nuit étoilée\"\n\n";
    const Outcome redirected = run({L"export", kTestArg});
    EXPECT_EQ(redirected.status, 0u) << redirected.err;
    EXPECT_EQ(redirected.out, regeditBytes(text));
    const Outcome dash = run({L"export", kTestArg, L"-"});
    EXPECT_EQ(dash.out, regeditBytes(text));
    const Outcome asUtf8 = run({L"export", L"--utf8", kTestArg});
    EXPECT_EQ(asUtf8.status, 0u) << asUtf8.err;
    EXPECT_EQ(asUtf8.out, text);

    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE readEnd = nullptr;
    HANDLE writeEnd = nullptr;
    ASSERT_TRUE(CreatePipe(&readEnd, &writeEnd, &inherit, 1 << 16));
    SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
    const Outcome piped = run({L"export", kTestArg}, Input::kNul, writeEnd);
    CloseHandle(writeEnd);
    const std::string pipedOut = readToEnd(readEnd);
    EXPECT_EQ(piped.status, 0u) << piped.err;
    EXPECT_EQ(pipedOut, text);
}

// On a console the text is shown as characters, whatever the console's code page: here 437,
// which holds "é" at another byte than UTF-8 and lacks "日本" altogether.
TEST_F(LyranoRegWin32, ConsoleShowsEveryCharacter) {
    // A new console takes over the standard handles, which the test's own report needs.
    const HANDLE handles[] = {GetStdHandle(STD_INPUT_HANDLE), GetStdHandle(STD_OUTPUT_HANDLE),
                              GetStdHandle(STD_ERROR_HANDLE)};
    // Any console the test may have (a terminal it was started from) is left for a new one.
    FreeConsole();
    ASSERT_TRUE(AllocConsole());
    SetStdHandle(STD_INPUT_HANDLE, handles[0]);
    SetStdHandle(STD_OUTPUT_HANDLE, handles[1]);
    SetStdHandle(STD_ERROR_HANDLE, handles[2]);
    const UINT codePage = GetConsoleOutputCP();
    SetConsoleOutputCP(437);
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    const HANDLE screen =
        CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    &inherit, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(screen, INVALID_HANDLE_VALUE) << GetLastError();
    ASSERT_EQ(run({L"set", kTestArg, L"Theme", L"\"Nuit étoilée 日本\""}).status, 0u);
    const Outcome query = run({L"query", kTestArg, L"Theme"}, Input::kNul, screen);
    EXPECT_EQ(query.status, 0u) << query.err;
    wchar_t shown[80] = {};
    DWORD read = 0;
    ASSERT_TRUE(ReadConsoleOutputCharacterW(screen, shown, 80, COORD{0, 0}, &read))
        << GetLastError();
    CloseHandle(screen);
    SetConsoleOutputCP(codePage);
    std::wstring line(shown, read);
    line.erase(line.find_last_not_of(L' ') + 1);
    EXPECT_EQ(utf8(line), "\"Theme\"=\"Nuit étoilée 日本\"");
}

// The help speaks of Windows: no hive file, no manual page, quotes as cmd.exe and PowerShell
// take them, a backup to a file; /? asks for it as --help does.
TEST_F(LyranoRegWin32, HelpSpeaksOfWindows) {
    const Outcome help = run({L"--help"});
    EXPECT_EQ(help.status, 0u) << help.err;
    for (const char* wanted :
         {"lyrano-reg.exe set \\Software\\Lyrano\\Lyro Theme \"\\\"Nuit étoilée\\\"\"",
          "lyrano-reg.exe set \\Software\\Lyrano\\Lyro Theme '\"Nuit étoilée\"'",
          "lyrano-reg.exe export \\Software\\Lyrano lyrano-backup.reg", "HKEY_CURRENT_USER"}) {
        EXPECT_NE(help.out.find(wanted), std::string::npos) << "lacks " << wanted << ":\n"
                                                            << help.out;
    }
    for (const char* unwanted : {"--hive", "XDG", "lyrano-reg(1)", "~/.config", "'\"text\"'"}) {
        EXPECT_EQ(help.out.find(unwanted), std::string::npos) << "has " << unwanted;
    }
    const Outcome slash = run({L"/?"});
    EXPECT_EQ(slash.status, 0u) << slash.err;
    EXPECT_EQ(slash.out, help.out);

    const Outcome setHelp = run({L"set", L"/?"});
    EXPECT_EQ(setHelp.status, 0u) << setHelp.err;
    EXPECT_NE(setHelp.out.find("\"\\\"text\\\"\""), std::string::npos) << setHelp.out;
    const Outcome exportHelp = run({L"export", L"/?"});
    EXPECT_NE(exportHelp.out.find("(> FILE)"), std::string::npos) << exportHelp.out;
}

// NUL and a pipe are no console: nobody answers there, so without --yes nothing is removed,
// and the message says how to go on.
TEST_F(LyranoRegWin32, NoQuestionIsAskedOfNulOrAPipe) {
    ASSERT_EQ(run({L"set", kTestArg, L"Theme", L"dword:1"}).status, 0u);
    for (const Input input : {Input::kNul, Input::kPipe}) {
        const Outcome reset = run({L"reset"}, input);
        EXPECT_EQ(reset.status, 1u);
        EXPECT_EQ(reset.err,
                  "lyrano-reg: reset not confirmed, nothing was changed (no terminal to ask on: "
                  "use --yes)\n");
        const Outcome deletion = run({L"delete", kTestArg}, input);
        EXPECT_EQ(deletion.status, 1u);
        EXPECT_EQ(deletion.err,
                  "lyrano-reg: deletion not confirmed, nothing was changed (no terminal to ask "
                  "on: use --yes)\n");
        EXPECT_TRUE(keyExists(kTestKey));
    }
}

}  // namespace
