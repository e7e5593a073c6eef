# The coin economy: its sources are listed here as they are added.
