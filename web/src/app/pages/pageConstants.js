// Build constants shared by the pages, the page heads and the links that leave
// the app: the canonical web origin, the project's own name and the community
// invitation.
export const SITE_ORIGIN = 'https://menhirwarden.example';
export const PROJECT_NAME = 'Menhirwarden';
export const DISCORD_INVITE = 'https://discord.gg/menhirwarden';
