/*
 * Makes the context on first use and returns that same object afterwards.
 */
#include "widgets/UiContext.h"

UiContext &UiContext::get()
{
    static UiContext context;
    return context;
}
