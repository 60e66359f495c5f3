// Fixtures for a store in trouble: a disk that can be made full, and a guard
// under which even a test run as root meets file permissions as a player does.
#pragma once

#include <linux/capability.h>
#include <sqlite3.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cstring>

namespace zvtest {

// SQLite's default file layer with a switch: while `full` is set, every write
// and growth of a store file fails as on a disk with no space left. Installed
// as the default for the whole test run on first use.
class FillableDisk {
 public:
  static FillableDisk& get() {
    static FillableDisk disk;
    return disk;
  }
  std::atomic<bool> full{false};

 private:
  struct File {
    sqlite3_file base;
    sqlite3_file* real;
  };

  FillableDisk() {
    real_ = sqlite3_vfs_find(nullptr);
    vfs_ = *real_;
    vfs_.zName = "zvtest-fillable";
    vfs_.szOsFile = static_cast<int>(sizeof(File)) + real_->szOsFile;
    vfs_.pAppData = this;
    vfs_.xOpen = &FillableDisk::open;
    sqlite3_vfs_register(&vfs_, 1);

    std::memset(&io_, 0, sizeof io_);
    io_.iVersion = 3;
    io_.xClose = [](sqlite3_file* f) {
      int rc = real(f)->pMethods->xClose(real(f));
      return rc;
    };
    io_.xRead = [](sqlite3_file* f, void* b, int n, sqlite3_int64 at) { return real(f)->pMethods->xRead(real(f), b, n, at); };
    io_.xWrite = [](sqlite3_file* f, const void* b, int n, sqlite3_int64 at) {
      if (get().full) return SQLITE_FULL;
      return real(f)->pMethods->xWrite(real(f), b, n, at);
    };
    io_.xTruncate = [](sqlite3_file* f, sqlite3_int64 size) { return real(f)->pMethods->xTruncate(real(f), size); };
    io_.xSync = [](sqlite3_file* f, int flags) { return real(f)->pMethods->xSync(real(f), flags); };
    io_.xFileSize = [](sqlite3_file* f, sqlite3_int64* size) { return real(f)->pMethods->xFileSize(real(f), size); };
    io_.xLock = [](sqlite3_file* f, int l) { return real(f)->pMethods->xLock(real(f), l); };
    io_.xUnlock = [](sqlite3_file* f, int l) { return real(f)->pMethods->xUnlock(real(f), l); };
    io_.xCheckReservedLock = [](sqlite3_file* f, int* out) { return real(f)->pMethods->xCheckReservedLock(real(f), out); };
    io_.xFileControl = [](sqlite3_file* f, int op, void* arg) { return real(f)->pMethods->xFileControl(real(f), op, arg); };
    io_.xSectorSize = [](sqlite3_file* f) { return real(f)->pMethods->xSectorSize(real(f)); };
    io_.xDeviceCharacteristics = [](sqlite3_file* f) { return real(f)->pMethods->xDeviceCharacteristics(real(f)); };
    io_.xShmMap = [](sqlite3_file* f, int pg, int sz, int extend, void volatile** out) {
      return real(f)->pMethods->xShmMap(real(f), pg, sz, extend, out);
    };
    io_.xShmLock = [](sqlite3_file* f, int offset, int n, int flags) { return real(f)->pMethods->xShmLock(real(f), offset, n, flags); };
    io_.xShmBarrier = [](sqlite3_file* f) { real(f)->pMethods->xShmBarrier(real(f)); };
    io_.xShmUnmap = [](sqlite3_file* f, int del) { return real(f)->pMethods->xShmUnmap(real(f), del); };
    io_.xFetch = [](sqlite3_file* f, sqlite3_int64 at, int n, void** out) { return real(f)->pMethods->xFetch(real(f), at, n, out); };
    io_.xUnfetch = [](sqlite3_file* f, sqlite3_int64 at, void* p) { return real(f)->pMethods->xUnfetch(real(f), at, p); };
  }

  static sqlite3_file* real(sqlite3_file* f) { return reinterpret_cast<File*>(f)->real; }

  static int open(sqlite3_vfs* vfs, const char* name, sqlite3_file* out, int flags, int* outFlags) {
    auto& self = *static_cast<FillableDisk*>(vfs->pAppData);
    auto* file = reinterpret_cast<File*>(out);
    file->real = reinterpret_cast<sqlite3_file*>(file + 1);
    int rc = self.real_->xOpen(self.real_, name, file->real, flags, outFlags);
    // SQLite calls xClose only on a file whose methods are set.
    file->base.pMethods = file->real->pMethods ? &self.io_ : nullptr;
    return rc;
  }

  sqlite3_vfs* real_;
  sqlite3_vfs vfs_;
  sqlite3_io_methods io_;
};

// While it lives, this thread is denied the root powers that ignore file
// modes and ownership, so a read-only file or folder is read-only to it.
// Does nothing for a test run by an ordinary user.
class ObeyFilePermissions {
 public:
  ObeyFilePermissions() {
    header_.version = _LINUX_CAPABILITY_VERSION_3;
    if (syscall(SYS_capget, &header_, saved_) != 0) return;
    __user_cap_data_struct lowered[2];
    std::memcpy(lowered, saved_, sizeof saved_);
    for (int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER})
      lowered[cap / 32].effective &= ~(1u << (cap % 32));
    active_ = syscall(SYS_capset, &header_, lowered) == 0;
  }
  // False when file modes still do not bind this thread (root without the
  // right to give up its powers): tests of read-only files cannot run then.
  bool holds() const { return active_ || geteuid() != 0; }
  ~ObeyFilePermissions() {
    if (active_) syscall(SYS_capset, &header_, saved_);
  }
  ObeyFilePermissions(const ObeyFilePermissions&) = delete;
  ObeyFilePermissions& operator=(const ObeyFilePermissions&) = delete;

 private:
  __user_cap_header_struct header_{};
  __user_cap_data_struct saved_[2]{};
  bool active_ = false;
};

}  // namespace zvtest
