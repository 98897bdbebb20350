#pragma once

// The old include path, kept while the battle actors still use it.
#include "base/Singleton.h"
