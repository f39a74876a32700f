import { z } from 'zod';

// Without this zod probes `Function('')` on first parse, which the page's
// content-security policy refuses and reports. Every schema imports zod from
// here so the setting is in place before any of them exists.
z.config({ jitless: true });

export { z };
