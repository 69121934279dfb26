// Precompiled for the test programs whose libraries link no widgets.
#pragma once

#include "Core.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
