#pragma once

/** The standalone wrapper's audio settings dialog. Message thread only. */
namespace StandaloneAudioSettings
{
    /** Shows the dialog when the standalone wrapper's plug-in holder exists; false otherwise. */
    bool show();
}
