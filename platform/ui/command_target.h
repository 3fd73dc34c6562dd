// Something that handles commands by id: a command map of handlers and update handlers, each for
// one id or a range of ids. Frames and views derive from it and route a command through their
// chain (view first, then frame, then main frame). Stands for the window system's command target
// with its message map.
#pragma once

#include <functional>
#include <vector>

#include "platform/ui/command_state.h"

class CommandTarget {
 public:
  using Handler = std::function<void(int id)>;
  using UpdateHandler = std::function<void(CommandState& state)>;

  virtual ~CommandTarget() = default;

  // Adds a handler for one command or for the ids first..last (both included).
  void MapCommand(int id, Handler handler) { MapCommandRange(id, id, std::move(handler)); }
  void MapCommandRange(int first, int last, Handler handler);
  // Adds an update handler that decides the command's enabled, checked and text state.
  void MapUpdate(int id, UpdateHandler update) { MapUpdateRange(id, id, std::move(update)); }
  void MapUpdateRange(int first, int last, UpdateHandler update);

  // True when this target's own map has a handler for the command (not asking the chain).
  bool MapsCommand(int id) const { return HasOwnHandler(id); }

  // The routing chain: this target's own map only. Frames override both to ask the targets
  // before them (the view, the active document frame) first.
  virtual bool RouteCommand(int id);
  virtual bool RouteUpdate(int id, CommandState& state);
  virtual bool RouteHasHandler(int id) const;

 protected:
  // This target's own map: runs the handler of id; true when there was one.
  bool HandleOwnCommand(int id);
  // Runs the update handler of id; true when there was one.
  bool UpdateOwnCommand(int id, CommandState& state);
  bool HasOwnHandler(int id) const;

 private:
  struct CommandEntry {
    int first;
    int last;
    Handler handler;
  };
  struct UpdateEntry {
    int first;
    int last;
    UpdateHandler update;
  };
  std::vector<CommandEntry> commands_;
  std::vector<UpdateEntry> updates_;
};

// The state of a command along a routing chain, as the menus show it: the first update handler
// on the chain decides; without one, a command that some target handles is enabled and one
// that nobody handles is disabled (so a command without a handler is never a silent no-op).
CommandState QueryCommandState(CommandTarget& chain, int id);

// Runs a command along a chain, but only when its state says it is enabled. True when it ran.
bool ExecuteCommand(CommandTarget& chain, int id);

// The command of a key of a window's key table: run as ExecuteCommand runs it, so a key does
// nothing while its command's menu item is greyed. True when some target of the chain handles
// the command (the key is taken then, whether it ran or not).
bool ExecuteKeyCommand(CommandTarget& chain, int id);
