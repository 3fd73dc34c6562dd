#include "core/item_list.h"

int32_t ListInsertOrder = kListInsertAtTail;
