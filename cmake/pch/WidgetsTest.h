// Precompiled for the test programs that drive widgets.
#pragma once

#include "Widgets.h"

#include <QSignalSpy>
#include <QTest>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
