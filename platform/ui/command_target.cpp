/*
 * Maps ranges of command ids to handlers and finds the handler for an id. Commands and updates
 * have separate lists, so an id may have either without the other. The free functions drive a
 * target through its Route methods: a key press checks for a handler, then the command's state is
 * queried, and only an enabled command is run.
 */
#include "platform/ui/command_target.h"

void CommandTarget::MapCommandRange(int first, int last, Handler handler) {
  commands_.push_back({first, last, std::move(handler)});
}

void CommandTarget::MapUpdateRange(int first, int last, UpdateHandler update) {
  updates_.push_back({first, last, std::move(update)});
}

bool CommandTarget::RouteCommand(int id) { return HandleOwnCommand(id); }

bool CommandTarget::RouteUpdate(int id, CommandState& state) { return UpdateOwnCommand(id, state); }

bool CommandTarget::RouteHasHandler(int id) const { return HasOwnHandler(id); }

bool CommandTarget::HandleOwnCommand(int id) {
  // Later entries win, so a derived class can replace what its base mapped.
  for (auto it = commands_.rbegin(); it != commands_.rend(); ++it) {
    if (id >= it->first && id <= it->last) {
      // Copy the handler: it may change this map (or destroy the target) while it runs.
      Handler handler = it->handler;
      handler(id);
      return true;
    }
  }
  return false;
}

bool CommandTarget::UpdateOwnCommand(int id, CommandState& state) {
  for (auto it = updates_.rbegin(); it != updates_.rend(); ++it) {
    if (id >= it->first && id <= it->last) {
      // The update handler runs in place, not from a copy, so it must not change the update list
      // while it runs.
      it->update(state);
      return true;
    }
  }
  return false;
}

bool CommandTarget::HasOwnHandler(int id) const {
  for (const CommandEntry& entry : commands_) {
    if (id >= entry.first && id <= entry.last) return true;
  }
  return false;
}

CommandState QueryCommandState(CommandTarget& chain, int id) {
  CommandState state;
  state.id = id;
  // Without an update handler, a command is enabled exactly when something handles it; with one,
  // it stays enabled unless the handler says otherwise.
  if (!chain.RouteUpdate(id, state)) state.enabled = chain.RouteHasHandler(id);
  return state;
}

bool ExecuteCommand(CommandTarget& chain, int id) {
  if (!QueryCommandState(chain, id).enabled) return false;
  return chain.RouteCommand(id);
}

bool ExecuteKeyCommand(CommandTarget& chain, int id) {
  if (!chain.RouteHasHandler(id)) return false;
  ExecuteCommand(chain, id);
  // True even when the command was disabled and did not run: the result says that the id has a
  // handler, not that it was carried out.
  return true;
}
