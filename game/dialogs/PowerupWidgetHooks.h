#pragma once

namespace Lark
{

class MyApp;

// Connects the power-up row to the game application: its level list, the
// current player and progress, the resources, the network manager and the
// hint dialog; and the game modes to the power-up selection dialog and the
// end dialog of a challenge run. The application installs them with its
// other game hooks and clears them when it goes.
void InstallPowerupWidgetHooks(MyApp* app);
void RemovePowerupWidgetHooks();

}
