/*
 * Writes a control's parameter id and layout cell into its component properties, the cell falling
 * back to the parameter id.
 */
#include "kit/layout/LayoutTag.h"

namespace tq::layout
{
    void tag (juce::Component& component, const juce::String& parameterId, const juce::String& cellId)
    {
        auto& props = component.getProperties();
        props.set ("tqParameterID", parameterId);
        props.set ("tqLayoutCell", cellId.isNotEmpty() ? cellId : parameterId);
    }
}
