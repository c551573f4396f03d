#include "online/OrvixLinkClient.h"

OrvixLinkClient::~OrvixLinkClient() = default;
