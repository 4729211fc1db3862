#pragma once

#include "engine/math/Matrix.h"
#include "engine/math/Scalar.h"
#include "engine/math/Vector.h"
