#include "CalibrationPanel.h"

CalibrationPanel::CalibrationPanel (juce::AudioProcessorValueTreeState& tree) : parameters (tree) {}

CalibrationPanel::~CalibrationPanel() = default;
