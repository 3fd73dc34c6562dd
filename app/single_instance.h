// One interactive program per user. The first start holds a lock in the user's runtime folder
// ($XDG_RUNTIME_DIR/quanterel) and listens on a local socket beside it; a later interactive
// start finds the lock taken, asks the running program through the socket to bring its main
// window to the front, and ends. The lock goes with the process, so a crashed program never
// blocks the next start. Batch runs never take part: each runs in its own process.
#pragma once

#include <string>

class SingleInstance {
 public:
  enum class Outcome {
    kFirst,             // this process is the running instance
    kActivatedRunning,  // another instance runs and was asked to come to the front
    kUnavailable,       // no runtime folder or no lock: the program runs without the check
  };

  SingleInstance() = default;
  ~SingleInstance();
  SingleInstance(const SingleInstance&) = delete;
  SingleInstance& operator=(const SingleInstance&) = delete;

  // Takes the lock in the folder (created private when missing), or asks the holder to activate.
  Outcome Claim(const std::string& folder);

  // The listening socket of the running instance (-1 when none): readable when a later start
  // asks for activation.
  int ListenDescriptor() const { return listen_fd_; }

  // Accepts and reads every pending request; true when at least one asked for activation.
  bool TakeActivationRequests();

 private:
  bool Listen();

  std::string socket_path_;
  int lock_fd_ = -1;
  int listen_fd_ = -1;
};

// The folder of the lock and socket: $XDG_RUNTIME_DIR/quanterel, or empty when the runtime
// folder is not set.
std::string SingleInstanceFolder();
