/*
 * Keeps one replaceable host pointer; while it is null, calls go to the platform's host.
 */
#include "UI/UIHost.h"

namespace {

UIHost* gHost = nullptr;

} // namespace

UIHost* GetUIHost() { return gHost ? gHost : GetPlatformUIHost(); }

void SetUIHost(UIHost* host) { gHost = host; }
