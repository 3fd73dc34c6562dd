/*
 * Gives each thread its own insertion order, starting at the tail.
 */
#include "core/item_list.h"

#include "core/program_state.h"

thread_local int32_t ListInsertOrder = kListInsertAtTail;

namespace {

const ProgramStateJoin kInsertOrderJoin([] { ListInsertOrder = kListInsertAtTail; });

}  // namespace
