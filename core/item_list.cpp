#include "core/item_list.h"

#include "core/program_state.h"

int32_t ListInsertOrder = kListInsertAtTail;

namespace {

const ProgramStateJoin kInsertOrderJoin([] { ListInsertOrder = kListInsertAtTail; });

}  // namespace
