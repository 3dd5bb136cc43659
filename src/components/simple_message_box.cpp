// Placeholder until the message boxes land.
