#include "window/SharedSettings.h"

ByteText ExtraHeaders;
ByteText AppName = "Vostrelline";
