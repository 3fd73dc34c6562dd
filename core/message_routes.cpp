/*
 * One table built on first use; resetting overwrites it in place.
 */
#include "core/message_routes.h"

MessageRoutes& ProgramMessageRoutes() {
  static MessageRoutes routes;
  return routes;
}

void ResetMessageRoutes() { ProgramMessageRoutes() = MessageRoutes(); }
