// Placeholder for the remote help sources; replaced as the files arrive.
