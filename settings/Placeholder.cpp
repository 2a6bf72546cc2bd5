// replaced by the settings units
