#include "transfer/SharedTransfer.h"

std::atomic<SocketHandle> ActiveSocket{InvalidSocket};
ByteText ResultText;
int IconFrame = 0;
