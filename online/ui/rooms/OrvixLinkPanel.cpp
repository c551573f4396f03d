// Placeholder for the rooms panel sources; replaced as the files arrive.
