// The screens' side of the play field's ways out: an implementation of
// FieldExits made of the scenes and overlays here, installed by the launch.
#pragma once

#include "game/FieldExits.h"

// Installs the screens' FieldExits for the rest of the process.
void installFieldExits();
