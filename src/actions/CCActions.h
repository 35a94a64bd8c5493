// Every action and the transitions, for code that uses several of them.
#pragma once

#include "actions/CCAnimate.h"
#include "actions/CCInstantAction.h"
#include "actions/CCIntervalAction.h"
#include "actions/CCNodeActions.h"
#include "actions/CCTransitionScene.h"
