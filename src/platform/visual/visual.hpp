#pragma once
#include "platform/visual/camera.hpp"
#include "platform/visual/renderer.hpp"
