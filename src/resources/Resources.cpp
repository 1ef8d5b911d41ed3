#include "resources/Resources.h"

#include <QtGlobal>

// Q_INIT_RESOURCE has to be used outside any namespace; it also makes the linker keep
// the compiled resource data of this static library.
void corvantaInitResources()
{
    Q_INIT_RESOURCE(corvanta);
}
