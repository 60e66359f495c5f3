// A private X server for window tests (Xvfb on the first free display),
// and running programs without a shell.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace xtest {

namespace fs = std::filesystem;


// Runs a program (no shell) with extra environment (each "NAME=value" replaces
// that name's inherited value); returns its pid or -1. A non-empty
// `stdoutFile` / `stderrFile` receives that stream, truncated first.
inline pid_t spawn(const std::vector<std::string>& args, const std::vector<std::string>& extraEnv,
                   const fs::path& stdoutFile = {}, const fs::path& stderrFile = {}) {
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  std::vector<std::string> envStore;
  for (char** e = environ; *e; ++e) {
    std::string kv = *e;
    bool replaced = false;
    for (auto& x : extraEnv)
      if (kv.substr(0, kv.find('=')) == x.substr(0, x.find('='))) replaced = true;
    if (!replaced) envStore.push_back(kv);
  }
  for (auto& x : extraEnv) envStore.push_back(x);
  std::vector<char*> envp;
  for (auto& e : envStore) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  if (!stdoutFile.empty())
    posix_spawn_file_actions_addopen(&fa, 1, stdoutFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (!stderrFile.empty())
    posix_spawn_file_actions_addopen(&fa, 2, stderrFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid = -1;
  const int rc = posix_spawnp(&pid, argv[0], &fa, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&fa);
  return rc == 0 ? pid : -1;
}

inline int waitFor(pid_t pid, int seconds) {
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (std::chrono::steady_clock::now() < end) {
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  return -2;
}

inline bool onPath(const std::string& prog) {
  const char* path = std::getenv("PATH");
  if (!path) return false;
  std::string p = path;
  size_t start = 0;
  while (start <= p.size()) {
    size_t end = p.find(':', start);
    std::string dir = p.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (!dir.empty() && fs::exists(fs::path(dir) / prog)) return true;
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return false;
}

// A private X server on the first free display number.
class PrivateX {
 public:
  bool start(std::string& why) {
    if (!onPath("Xvfb")) {
      why = "Xvfb is not installed";
      return false;
    }
    for (int n = 91; n < 140; ++n) {
      if (fs::exists("/tmp/.X" + std::to_string(n) + "-lock") ||
          fs::exists("/tmp/.X11-unix/X" + std::to_string(n)))
        continue;
      std::string d = ":" + std::to_string(n);
      pid_ = spawn({"Xvfb", d, "-screen", "0", "1280x720x24", "-nolisten", "tcp"}, {});
      if (pid_ < 0) break;
      for (int i = 0; i < 100; ++i) {
        // Two tests may race for one number: the socket alone may be the
        // other test's server, so the lock file must name ours.
        if (fs::exists("/tmp/.X11-unix/X" + std::to_string(n)) && lockHolder(n) == pid_) {
          display_ = d;
          return true;
        }
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
          pid_ = -1;
          break;  // that number was taken after all; try the next
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
      }
      stop();
    }
    why = "no X server could be started";
    return false;
  }
  void stop() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
    pid_ = -1;
  }
  ~PrivateX() { stop(); }
  const std::string& display() const { return display_; }

  static long lockHolder(int n) {
    FILE* f = std::fopen(("/tmp/.X" + std::to_string(n) + "-lock").c_str(), "r");
    if (!f) return -1;
    long pid = -1;
    if (std::fscanf(f, "%ld", &pid) != 1) pid = -1;
    std::fclose(f);
    return pid;
  }

 private:
  pid_t pid_ = -1;
  std::string display_;
};

}  // namespace xtest
