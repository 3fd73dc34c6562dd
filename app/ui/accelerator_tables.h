// The program's accelerator tables: the main frame's table 128 and the seventeen tables 500 to
// 519 (there is no 502, 511 or 512). The application translates 515, 507, 506 and 500 itself;
// each other table belongs to the window or dialog that translates it.
#pragma once

#include <span>

#include "platform/ui/accelerator_table.h"

constexpr int kMainFrameAcceleratorTable = 128;

// The seventeen tables in the order they are loaded at start-up.
std::span<const AcceleratorTable> ApplicationAcceleratorTables();

// A table by id (128 or one of the seventeen), or null.
const AcceleratorTable* FindAcceleratorTable(int id);
