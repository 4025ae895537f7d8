#pragma once
// The payload codecs of the configuration and Wi-Fi replies, handed to the link's dispatch.

#include "stationdesk/core/LinkContext.h"

class WifiReplyAreas;

void InstallConfigReplyCodecs(ReplyCodecs& codecs, WifiReplyAreas& wifi);
