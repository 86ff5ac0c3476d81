// Runs of the built program for the tests on Windows, with CreateProcess.
// Only RunSpiral: the runs that change the child's streams or signal it
// (RunSpiralWith, StartSpiral) are the POSIX tests'.
#include <windows.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "tests/test_support.h"

namespace spiral::testing {
namespace {

// One argument quoted as the C runtime's command-line parser reads it back.
std::string Quoted(const std::string& arg) {
  if (!arg.empty() && arg.find_first_of(" \t\"") == std::string::npos) return arg;
  std::string out = "\"";
  size_t backslashes = 0;
  for (const char c : arg) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    // Backslashes before a quote are doubled, and the quote escaped.
    out.append(c == '"' ? 2 * backslashes + 1 : backslashes, '\\');
    backslashes = 0;
    out.push_back(c);
  }
  out.append(2 * backslashes, '\\');
  out.push_back('"');
  return out;
}

HANDLE Inheritable(const std::string& path, DWORD access, DWORD disposition) {
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  return CreateFileA(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                     disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
}

}  // namespace

RunResult RunSpiral(const std::vector<std::string>& args, int timeout_s) {
  const std::string err_path = TempPath(".err");
  std::string command = Quoted(SPIRAL_BINARY);
  for (const std::string& a : args) {
    command.push_back(' ');
    command += Quoted(a);
  }
  HANDLE in = Inheritable("NUL", GENERIC_READ, OPEN_EXISTING);
  HANDLE out = Inheritable("NUL", GENERIC_WRITE, OPEN_EXISTING);
  HANDLE err = Inheritable(err_path, GENERIC_WRITE, CREATE_ALWAYS);
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = in;
  startup.hStdOutput = out;
  startup.hStdError = err;
  PROCESS_INFORMATION process{};
  RunResult r;
  if (CreateProcessA(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                     &process)) {
    // A hung run is ended after timeout_s.
    if (WaitForSingleObject(process.hProcess, static_cast<DWORD>(timeout_s) * 1000) ==
        WAIT_OBJECT_0) {
      DWORD status = 0;
      if (GetExitCodeProcess(process.hProcess, &status)) r.status = static_cast<int>(status);
    } else {
      TerminateProcess(process.hProcess, 255);
      WaitForSingleObject(process.hProcess, INFINITE);
    }
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
  }
  for (HANDLE h : {in, out, err})
    if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
  std::ifstream f(err_path);
  std::stringstream ss;
  ss << f.rdbuf();
  r.err = ss.str();
  f.close();
  std::remove(err_path.c_str());
  return r;
}

}  // namespace spiral::testing
