// The tree checker now lives in the index library (CBT/cbcheck.h), where
// cbtcheck reaches it too; tests keep including it from here.
#pragma once

#include "CBT/cbcheck.h"
