// The program's icon (frame resource 128), drawn by the program itself.
#pragma once

#include <QIcon>

QIcon ProgramIcon();
