#include "platform/cell_screen.h"
