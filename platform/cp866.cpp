#include "platform/cp866.h"
