#pragma once
// The wire protocol library: framing, value encoding and the per-connection caches.
#include "client/wire/caches.h"
#include "client/wire/framing.h"
#include "client/wire/values.h"
