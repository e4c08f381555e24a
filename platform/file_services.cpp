#include "platform/file_services.h"
