#include "app/single_instance.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

constexpr char kActivateRequest[] = "activate\n";
// A start that finds the lock taken tries this long to reach the running instance, which may
// still be starting.
constexpr int kConnectAttempts = 20;
constexpr int kConnectPauseMicroseconds = 50000;

bool FillAddress(const std::string& path, sockaddr_un& address) {
  std::memset(&address, 0, sizeof address);
  address.sun_family = AF_UNIX;
  if (path.size() >= sizeof address.sun_path) return false;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  return true;
}

// The folder exists, is a real folder (not a link) and belongs to this user.
bool IsPrivateFolder(const std::string& folder) {
  struct stat info {};
  return ::lstat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::getuid();
}

bool SendActivateRequest(const std::string& socket_path) {
  sockaddr_un address{};
  if (!FillAddress(socket_path, address)) return false;
  for (int attempt = 0; attempt < kConnectAttempts; ++attempt) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
      const ssize_t sent = ::send(fd, kActivateRequest, sizeof kActivateRequest - 1, MSG_NOSIGNAL);
      ::close(fd);
      return sent == static_cast<ssize_t>(sizeof kActivateRequest - 1);
    }
    ::close(fd);
    ::usleep(kConnectPauseMicroseconds);
  }
  return false;
}

}  // namespace

std::string SingleInstanceFolder() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime == nullptr || *runtime == '\0') return {};
  return std::string(runtime) + "/quanterel";
}

SingleInstance::~SingleInstance() {
  if (listen_fd_ >= 0) {
    ::close(listen_fd_);
    ::unlink(socket_path_.c_str());
  }
  if (lock_fd_ >= 0) ::close(lock_fd_);
}

SingleInstance::Outcome SingleInstance::Claim(const std::string& folder) {
  if (folder.empty()) return Outcome::kUnavailable;
  ::mkdir(folder.c_str(), 0700);
  if (!IsPrivateFolder(folder)) return Outcome::kUnavailable;
  socket_path_ = folder + "/instance.socket";
  const std::string lock_path = folder + "/instance.lock";
  lock_fd_ = ::open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (lock_fd_ < 0) return Outcome::kUnavailable;
  if (::flock(lock_fd_, LOCK_EX | LOCK_NB) == 0) {
    Listen();  // without a socket the program still runs; later starts then run beside it
    return Outcome::kFirst;
  }
  const int lock_error = errno;
  ::close(lock_fd_);
  lock_fd_ = -1;
  if (lock_error != EWOULDBLOCK) return Outcome::kUnavailable;
  return SendActivateRequest(socket_path_) ? Outcome::kActivatedRunning : Outcome::kUnavailable;
}

bool SingleInstance::Listen() {
  sockaddr_un address{};
  if (!FillAddress(socket_path_, address)) return false;
  ::unlink(socket_path_.c_str());  // left by an instance that ended without cleaning up
  listen_fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (listen_fd_ < 0) return false;
  if (::bind(listen_fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(listen_fd_, 4) != 0) {
    ::close(listen_fd_);
    listen_fd_ = -1;
    return false;
  }
  return true;
}

bool SingleInstance::TakeActivationRequests() {
  if (listen_fd_ < 0) return false;
  bool activate = false;
  for (;;) {
    const int fd = ::accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) break;
    // A request is one short line; wait briefly for it, never block the program on a silent peer.
    pollfd ready{fd, POLLIN, 0};
    char buffer[32] = {};
    if (::poll(&ready, 1, 200) > 0) {
      const ssize_t got = ::recv(fd, buffer, sizeof buffer - 1, 0);
      if (got > 0 && std::strncmp(buffer, kActivateRequest, sizeof kActivateRequest - 1) == 0) {
        activate = true;
      }
    }
    ::close(fd);
  }
  return activate;
}
